// The UI in Debian's Chromium through playwright-core, served from ui/dist by a small static
// server, as a person using the web build (memory storage, no provider sign-in) sees it.
import { createReadStream, existsSync, mkdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { artifactsDir, repoRoot } from './app.mjs';

const distDir = path.join(repoRoot, 'ui/dist');
const chromiumPath = process.env.BANTERLY_CHROMIUM ?? '/usr/bin/chromium';
// The machine has no outside network: without these Chromium keeps trying to reach it.
const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.json': 'application/json',
};

/** Serves the built UI on a free loopback port; resolves to { url, close() }. */
export async function serveUi() {
  if (!existsSync(path.join(distDir, 'index.html'))) throw new Error('build the UI first: ui/dist is missing');
  const server = createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    let file = path.join(distDir, path.normalize(pathname).replace(/^([/\\])+/, ''));
    // Only files inside ui/dist are served; everything else gets the page itself.
    if (!file.startsWith(distDir + path.sep) || !existsSync(file) || statSync(file).isDirectory()) {
      file = path.join(distDir, 'index.html');
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * Starts Chromium with a fresh profile and opens one page. Returns
 * { browser, context, page, newPage(), newPerson(), screenshot(name, page), close() }.
 */
export async function launchBrowser() {
  // Playwright gives the browser a fresh temporary profile of its own and removes it on close.
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumFlags });
  const viewport = { width: 1280, height: 800 };
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  return {
    browser,
    context,
    page,
    /** Another window of the same person: it shares the first window's storage and sessions. */
    newPage: () => context.newPage(),
    /** A window with storage of its own, for signing in as another person. */
    async newPerson() {
      const own = await browser.newContext({ viewport });
      return own.newPage();
    },
    /** Saves a screenshot of `target` (the first page by default) under build-test/artifacts. */
    async screenshot(name, target = page) {
      mkdirSync(artifactsDir, { recursive: true });
      const file = path.join(artifactsDir, `${name}.png`);
      await target.screenshot({ path: file, fullPage: true });
      return file;
    },
    close: () => browser.close(),
  };
}
