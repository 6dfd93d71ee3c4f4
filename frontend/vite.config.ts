/// <reference types="vitest/config" />
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// The build goes to ../dist, which the native build embeds. Every asset stays a file of its own
// (no data: inlining), the on-demand module keeps the "index-" prefix, and the page gets no
// inline script: the content security policy allows scripts from the page's own files only.
export default defineConfig({
  plugins: [react()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: { chunkFileNames: 'assets/index-[hash].js' },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['src/testing/setup.ts'],
    // A guard against a test that hangs, not a measure of speed: wide enough for a machine busy
    // with other builds and test runs.
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
