// The page's lint: the hooks plugin's recommended set (a hook called out of order, an effect
// missing what it reads, a ref read or written while rendering, state set within an effect: faults
// tsc cannot see), each an error so the check fails on it, and the recommended JavaScript and
// TypeScript rules.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const hooksRules = Object.fromEntries(Object.keys(reactHooks.configs.recommended.rules).map((rule) => [rule, 'error']));

export default defineConfig(js.configs.recommended, tseslint.configs.recommended, {
  files: ['src/**/*.{ts,tsx}'],
  plugins: { 'react-hooks': reactHooks },
  rules: {
    ...hooksRules,
    // tsc checks unused names already (noUnusedLocals, noUnusedParameters), with its own exceptions.
    '@typescript-eslint/no-unused-vars': 'off',
    // The hooks rules do not look inside forwardRef's function; a component takes `ref` as a prop.
    'no-restricted-imports': [
      'error',
      { paths: [{ name: 'react', importNames: ['forwardRef'], message: 'Take `ref` as a prop: the hooks rules do not look inside forwardRef.' }] },
    ],
  },
});
