#!/usr/bin/env node
// Memory of the release build beside the same UI in Debian's Chromium, in the same run: PSS from
// /proc/PID/smaps_rollup summed over each program and its child processes (WebKit's web and
// network processes; Chromium's renderer, GPU and utility processes), idle with #general open,
// then again after scrolling back through older messages (#general holds 10,000 more messages).
// Scrolling goes through the X display's mouse wheel (xdotool) in the app and Chromium's own
// wheel events in the browser; the backend's access log counts the older pages read.
// The floors, in the same runs: a bare WebKitGTK window (bench-bare-webkit, no app around it) and
// a bare Chromium (the same flags) idle on the same tiny page, so that the app's share of its
// memory shows apart from what WebKitGTK itself takes (--no-floors leaves them out).
//
// `--settle 1,5,30` measures at each of those seconds after scrolling (growth at each point in
// its own table; the main table uses the last).
//
// Usage: node bench/ui/memory.mjs [--runs 3] [--pages 10] [--settle 5] [--no-floors]   (from the
// repository root; it enters a private network and desktop session by itself)
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { serveUi } from '../../e2e/lib/browser.mjs';
import { DEMO, startBackend } from '../../e2e/lib/backend.mjs';
import {
  appEnv,
  insidePrivateSession,
  launchChromium,
  makeHome,
  median,
  option,
  primeCaches,
  processTree,
  releaseApp,
  repoRoot,
  requireBuilt,
  seedMessages,
  sleep,
  stop,
  storeSession,
  treePss,
} from './session.mjs';

insidePrivateSession(new URL(import.meta.url).pathname);

// playwright-core is installed for the end-to-end tests.
const playwright = await import(
  pathToFileURL(createRequire(new URL('../../e2e/package.json', import.meta.url)).resolve('playwright-core')).href
);
const chromium = playwright.chromium ?? playwright.default.chromium;

const runs = Number(option('--runs', '3'));
const pages = Number(option('--pages', '10'));
const idleMs = 10000;
// How long to wait after scrolling before measuring; a longer wait lets the engines collect the
// garbage of the scrolling and return freed pages, so what is left is what the page keeps.
const settlePoints = option('--settle', '5')
  .split(',')
  .map((value) => Number(value) * 1000);
if (settlePoints.some((ms, i) => !(ms >= 0) || (i > 0 && ms <= settlePoints[i - 1]))) {
  console.error('--settle takes seconds in rising order, e.g. 5 or 1,5,30');
  process.exit(2);
}

/** Measures `measure()` at each settle point after scrolling; the last is the "scrolled" figure. */
async function settle(measure) {
  const points = [];
  let waited = 0;
  for (const ms of settlePoints) {
    await sleep(ms - waited);
    waited = ms;
    points.push(measure());
  }
  return points;
}
requireBuilt(releaseApp, 'scripts/build release');
// The bare window is built beside the release binary on request, and by every test build.
const bareWebKit = [
  path.join(path.dirname(releaseApp), 'bench-bare-webkit'),
  path.join(repoRoot, 'build-test/bin/bench-bare-webkit'),
].find((file) => existsSync(file));
const floors = !process.argv.includes('--no-floors');
if (floors && !bareWebKit) {
  console.error('bench-bare-webkit is missing: scripts/build test, or cmake --build build --target bench-bare-webkit (or --no-floors)');
  process.exit(2);
}
const tinyPage = pathToFileURL(path.join(repoRoot, 'bench/ui/pages/tiny.html')).href;

const backend = await startBackend({ seed: true });

/** How many message pages the backend has answered so far. */
function pageReads() {
  return backend.output.stdout
    .split('\n')
    .filter((line) => line.includes('"path":"/rest/v1/message"') && line.includes('"method":"GET"')).length;
}

/** Scrolls back with `wheel` until `pages` more message pages were read (or a minute passed). */
async function scrollBack(wheel) {
  const start = pageReads();
  const deadline = Date.now() + 60000;
  while (pageReads() - start < pages && Date.now() < deadline) {
    await wheel();
    await sleep(250);
  }
  return pageReads() - start;
}

async function measureApp(home) {
  const child = spawn(releaseApp, [], { env: appEnv(home), stdio: 'ignore' });
  try {
    await sleep(idleMs);
    const idle = treePss(child.pid);
    // The window sits at the top left of the display; the timeline is right of the sidebar.
    execFileSync('xdotool', ['mousemove', '700', '400']);
    const read = await scrollBack(() => {
      execFileSync('xdotool', ['click', '--repeat', '10', '--delay', '20', '4']);
    });
    const points = await settle(() => treePss(child.pid));
    return { idle, scrolled: points.at(-1), points, read };
  } finally {
    await stop(child);
  }
}

async function measureChromium(url) {
  const browser = await chromium.launch({
    executablePath: process.env.BANTERLY_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  try {
    const page = await (await browser.newContext({ viewport: { width: 1200, height: 800 } })).newPage();
    await page.goto(url);
    await page.locator('#signin-email').fill(DEMO.users.ann.email);
    await page.locator('#signin-password').fill(DEMO.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.locator('textarea[aria-label="Message #general"]').waitFor({ timeout: 30000 });
    await sleep(idleMs);
    // Chromium's first process is a child of this one.
    const pid = processTree(process.pid).find((entry) => /chrom/i.test(entry.name))?.pid;
    if (!pid) throw new Error('no Chromium process found');
    const idle = treePss(pid);
    await page.mouse.move(700, 400);
    const read = await scrollBack(() => page.mouse.wheel(0, -1000));
    const points = await settle(() => treePss(pid));
    return { idle, scrolled: points.at(-1), points, read };
  } finally {
    await browser.close();
  }
}

/** The floor: a bare WebKitGTK window idle on the tiny page, in the app's environment. */
async function measureBareWebKit() {
  const child = spawn(bareWebKit, [tinyPage], { env: appEnv(makeHome()), stdio: 'ignore' });
  try {
    await sleep(idleMs);
    return { idle: treePss(child.pid) };
  } finally {
    await stop(child);
  }
}

/** The floor in Chromium: the same tiny page in a browser started as for the UI. */
async function measureBareChromium() {
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext({ viewport: { width: 1200, height: 800 } })).newPage();
    await page.goto(tinyPage);
    await sleep(idleMs);
    const pid = processTree(process.pid).find((entry) => /chrom/i.test(entry.name))?.pid;
    if (!pid) throw new Error('no Chromium process found');
    return { idle: treePss(pid) };
  } finally {
    await browser.close();
  }
}

const app = [];
const browser = [];
const bare = { webkit: [], chromium: [] };
const ui = await serveUi();
try {
  console.error('seeding 10,000 messages into #general…');
  await seedMessages(backend.url, DEMO.channels.general, 10000);
  await storeSession(backend.url, 'ann');
  const home = makeHome();
  await primeCaches(home);
  for (let run = 0; run < runs; run += 1) {
    app.push(await measureApp(home));
    console.error(`app: ${JSON.stringify(app.at(-1))}`);
    browser.push(await measureChromium(ui.url));
    if (floors) {
      bare.webkit.push(await measureBareWebKit());
      bare.chromium.push(await measureBareChromium());
    }
  }
} finally {
  await ui.close();
  await backend.stop();
}

const mb = (value) => (value === null ? '-' : value.toFixed(1)).padStart(9);
const med = (list, pick) => median(list.map(pick));
console.log(`PSS in MB, median of ${runs} runs (each run: the app, then Chromium)`);
console.log(`${'program'.padEnd(28)}${'idle'.padStart(9)}${'scrolled'.padStart(9)}${'growth'.padStart(9)}  pages read`);
for (const [name, list] of [
  ['desktop app (release)', app],
  ['Chromium', browser],
]) {
  console.log(
    `${name.padEnd(28)}${mb(med(list, (r) => r.idle.total))}${mb(med(list, (r) => r.scrolled.total))}${mb(
      med(list, (r) => r.scrolled.total - r.idle.total),
    )}  ${list.map((r) => r.read).join(' ')}`,
  );
  const names = [...new Set(list.flatMap((r) => Object.keys(r.idle.byName)))];
  for (const process of names) {
    console.log(
      `  ${process.padEnd(26)}${mb(med(list, (r) => r.idle.byName[process] ?? 0))}${mb(
        med(list, (r) => r.scrolled.byName[process] ?? 0),
      )}`,
    );
  }
}
// PSS moves when other programs map the same libraries (another WebKit program starting splits
// WebKit's pages); the anonymous memory is the program's own.
console.log(`${'anonymous memory'.padEnd(28)}${'idle'.padStart(9)}${'scrolled'.padStart(9)}${'growth'.padStart(9)}`);
for (const [name, list] of [
  ['desktop app (release)', app],
  ['Chromium', browser],
]) {
  console.log(
    `${name.padEnd(28)}${mb(med(list, (r) => r.idle.anonymous))}${mb(med(list, (r) => r.scrolled.anonymous))}${mb(
      med(list, (r) => r.scrolled.anonymous - r.idle.anonymous),
    )}`,
  );
}
if (settlePoints.length > 1) {
  console.log(`growth after scrolling by the time since, PSS MB (anonymous MB), medians`);
  console.log(`${''.padEnd(28)}${settlePoints.map((ms) => `${ms / 1000} s`.padStart(16)).join('')}`);
  for (const [name, list] of [
    ['desktop app (release)', app],
    ['Chromium', browser],
  ]) {
    const cells = settlePoints.map((_, i) => {
      const pss = med(list, (r) => r.points[i].total - r.idle.total);
      const anonymous = med(list, (r) => r.points[i].anonymous - r.idle.anonymous);
      return `${pss.toFixed(1)} (${anonymous.toFixed(1)})`.padStart(16);
    });
    console.log(`${name.padEnd(28)}${cells.join('')}`);
  }
}
const idleOf = (list) => med(list, (r) => r.idle.total);
console.log(`idle app / Chromium: ${(idleOf(app) / idleOf(browser)).toFixed(2)}`);
if (floors) {
  console.log(`floors, idle on a tiny page (PSS MB, anonymous MB)`);
  for (const [name, list] of [
    ['bare WebKitGTK window', bare.webkit],
    ['bare Chromium', bare.chromium],
  ]) {
    console.log(`${name.padEnd(28)}${mb(idleOf(list))}${mb(med(list, (r) => r.idle.anonymous))}`);
    const names = [...new Set(list.flatMap((r) => Object.keys(r.idle.byName)))];
    for (const process of names) {
      console.log(`  ${process.padEnd(26)}${mb(med(list, (r) => r.idle.byName[process] ?? 0))}`);
    }
  }
  const target = 0.4 * idleOf(browser);
  console.log(`bare WebKitGTK / Chromium with the UI: ${(idleOf(bare.webkit) / idleOf(browser)).toFixed(2)}`);
  console.log(`bare WebKitGTK / bare Chromium: ${(idleOf(bare.webkit) / idleOf(bare.chromium)).toFixed(2)}`);
  console.log(
    `0.4 x Chromium with the UI: ${target.toFixed(1)} MB; the app's own share above bare WebKitGTK: ${(
      idleOf(app) - idleOf(bare.webkit)
    ).toFixed(1)} MB`,
  );
}
for (const [name, list] of [
  ['app', app],
  ['Chromium', browser],
]) {
  console.log(
    `${name} runs (idle/scrolled): ${list.map((r) => `${r.idle.total.toFixed(0)}/${r.scrolled.total.toFixed(0)}`).join('  ')}`,
  );
}
if (floors) {
  for (const [name, list] of [
    ['bare WebKitGTK', bare.webkit],
    ['bare Chromium', bare.chromium],
  ]) {
    console.log(`${name} runs (idle): ${list.map((r) => r.idle.total.toFixed(0)).join('  ')}`);
  }
}
