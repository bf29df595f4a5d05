import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

// The deployment's build-time settings, shared with the host build (deploy/<name>.json).
const deploymentName = process.env.BANTERLY_DEPLOYMENT ?? 'local';
const deployment = JSON.parse(
  readFileSync(fileURLToPath(new URL(`../deploy/${deploymentName}.json`, import.meta.url)), 'utf8'),
);

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: { __BANTERLY_DEPLOYMENT__: JSON.stringify(deployment) },
  resolve: {
    alias: {
      '@hearthkit': fileURLToPath(new URL('../hearthkit/js/src', import.meta.url)),
    },
  },
  server: { host: '127.0.0.1', port: 1420, strictPort: true, fs: { allow: ['.', '../hearthkit/js/src'] } },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0, target: 'es2022' },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    passWithNoTests: true,
    include: ['**/*.test.{ts,tsx}', '../hearthkit/js/src/**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
  },
});
