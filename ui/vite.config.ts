import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The deployment's build-time settings, shared with the host build (deploy/<name>.json).
const deploymentName = process.env.BANTERLY_DEPLOYMENT ?? 'local';
const deployment = JSON.parse(
  readFileSync(fileURLToPath(new URL(`../deploy/${deploymentName}.json`, import.meta.url)), 'utf8'),
);

// The development policy of host/config/csp.json with this deployment's origins, so the page
// served by the dev server to the desktop shell (BANTERLY_DEV_SERVER builds) runs under it.
function developmentPolicy(): string {
  const table = JSON.parse(
    readFileSync(fileURLToPath(new URL('../host/config/csp.json', import.meta.url)), 'utf8'),
  ) as { development: [string, string[]][] };
  const subdomains = (scheme: string, domain: string) =>
    deployment.secure ? `${scheme}s://*.${domain}` : `${scheme}://${domain}`;
  const sources: Record<string, string> = {
    backend: subdomains('http', deployment.backendDomain),
    realtime: subdomains('ws', deployment.backendDomain),
    storage: subdomains('http', deployment.storageDomain),
    gif: subdomains('http', deployment.gifDomain),
    web: `${deployment.secure ? 'https' : 'http'}://${deployment.webDomain}`,
  };
  return table.development
    .map(([name, list]) =>
      [
        name,
        ...list.map((source) =>
          source.replace(/\$\{(\w+)\}/g, (_, key: string) => sources[key] ?? ''),
        ),
      ].join(' '),
    )
    .join('; ');
}

/**
 * Has the page fetch the interface typeface with the page itself: the stylesheet asks for it only
 * when the first text is laid out, and the frame's first paint then showed the fallback face and
 * painted again when it arrived.
 */
function preloadTypeface(): Plugin {
  return {
    name: 'banterly-preload-typeface',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler: (_html, context) =>
        Object.keys(context.bundle ?? {})
          .filter((file) => /plus-jakarta-sans-latin-wght-normal-[^/]*\.woff2$/.test(file))
          .map((file) => ({
            tag: 'link',
            attrs: {
              rel: 'preload',
              as: 'font',
              type: 'font/woff2',
              href: `/${file}`,
              crossorigin: '',
            },
            injectTo: 'head' as const,
          })),
    },
  };
}

/**
 * Builds the authentication client without its administration API, passkeys and Ethereum
 * sign-in, which this UI never uses (`foundation/session/withoutUnusedAuth.ts` stands in): they
 * are about a fifth of the client that reads the session before a start without a cached frame
 * can paint. The tests run the client built so. A renamed or moved module of the library fails
 * the build on a missing export.
 */
function leaveOutUnusedAuth(): Plugin {
  const stand = fileURLToPath(
    new URL('./foundation/session/withoutUnusedAuth.ts', import.meta.url),
  );
  const left = new Set(['./GoTrueAdminApi', './lib/webauthn', './lib/web3/ethereum']);
  return {
    name: 'banterly-leave-out-unused-auth',
    enforce: 'pre',
    resolveId: (source, importer) =>
      importer &&
      /[\\/]@supabase[\\/]auth-js[\\/]dist[\\/]module[\\/]/.test(importer) &&
      left.has(source)
        ? stand
        : null,
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), preloadTypeface(), leaveOutUnusedAuth()],
  define: { __BANTERLY_DEPLOYMENT__: JSON.stringify(deployment) },
  resolve: {
    alias: {
      '@hearthkit': fileURLToPath(new URL('../hearthkit/js/src', import.meta.url)),
      // The UI never calls the backend library's file storage; leave its client out.
      '@supabase/storage-js': fileURLToPath(
        new URL('./foundation/session/withoutFileStorage.ts', import.meta.url),
      ),
    },
  },
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
    fs: { allow: ['.', '../hearthkit/js/src'] },
    headers: { 'Content-Security-Policy': developmentPolicy() },
  },
  build: { outDir: 'dist', emptyOutDir: true, assetsInlineLimit: 0, target: 'es2022' },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    // Typing through user-event is slow on a busy machine; a slow test is not a failing one.
    testTimeout: 20000,
    include: ['**/*.test.{ts,tsx}', '../hearthkit/js/src/**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    // The tests run the authentication client as it is built (see leaveOutUnusedAuth): its ES
    // modules, through the resolver, where Node would load its CommonJS build as it is.
    alias: [
      {
        find: /^@supabase\/auth-js$/,
        replacement: fileURLToPath(
          new URL('./node_modules/@supabase/auth-js/dist/module/index.js', import.meta.url),
        ),
      },
    ],
    server: { deps: { inline: [/@supabase[\\/]auth-js/] } },
  },
});
