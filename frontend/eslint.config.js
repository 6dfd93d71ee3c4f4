// The page's lint: the hooks rules (a hook called out of order or an effect missing what it reads
// is a fault tsc cannot see) and the recommended JavaScript and TypeScript rules.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default defineConfig(
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // tsc checks unused names already (noUnusedLocals, noUnusedParameters), with its own exceptions.
      '@typescript-eslint/no-unused-vars': 'off',
    },
  },
);
