#!/usr/bin/env node
// Start-up of the release build with a stored session, as a person sees it: the display is
// sampled every 10 ms from the moment the app is started (bench-display-sampler), and each run
// reports when the window first shows more than a blank page, from when the sidebar shows what
// it shows once settled, and from when the open channel's timeline does. The caches (last space,
// sidebar snapshot) come from one earlier run of the app in the same home. Runs with the backend
// up, then with it stopped (nothing but the cache to paint from).
//
// Usage: node bench/ui/startup.mjs [--runs 3] [--keep] [--frames] [--dump]
// (from the repository root; it enters a private network and desktop session by itself). --keep saves the settled picture, --frames
// prints every change of the screen, --dump saves each changed frame under build/bench-artifacts.
import { spawn } from 'node:child_process';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { existsSync } from 'node:fs';
import { inPage, launchApp } from '../../e2e/lib/app.mjs';
import { startBackend } from '../../e2e/lib/backend.mjs';
import {
  appEnv,
  insidePrivateSession,
  makeHome,
  median,
  option,
  primeCaches,
  releaseApp,
  repoRoot,
  requireBuilt,
  stop,
  storeSession,
} from './session.mjs';

insidePrivateSession(new URL(import.meta.url).pathname);

const runs = Number(option('--runs', '3'));
const keep = process.argv.includes('--keep');
const sampler = path.join(repoRoot, 'build/bin/bench-display-sampler');
requireBuilt(releaseApp, 'scripts/build release');
requireBuilt(sampler, 'cmake --build build --target bench-display-sampler');

// The app's window opens at the top left of the 1600x1000 display (no window manager), 1200x800;
// the space rail and the sidebar are its left 315 pixels, below the top bar and above the footer.
const sidebarStrip = '0,60,315,680';
// The open channel's timeline, left of its scroll bar.
const timelineStrip = '316,60,870,680';
// Pixels a settled strip may still change by: a caret, a focus ring, an online dot.
const stillSettled = 60;
// More distinct colours than a window frame around a blank page has.
const blankColours = 12;

/** One start: frames as [ms, colours, screenHash, sidebarDiff, timelineDiff]. */
function sampleStart(home, durationMs, dump, program = releaseApp) {
  const dumpArgs = [];
  if (dump) {
    mkdirSync(dump, { recursive: true });
    dumpArgs.push('--dump', dump);
  }
  return new Promise((resolve, reject) => {
    const child = spawn(
      sampler,
      ['--duration', String(durationMs), '--interval', '10', '--area', '0,0,1200,800', '--strip', sidebarStrip, '--strip', timelineStrip, ...dumpArgs, '--', program],
      { env: appEnv(home), stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let out = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    child.once('error', reject);
    child.once('exit', () =>
      resolve(
        out
          .trim()
          .split('\n')
          .map((line) => line.split(' '))
          .map(([ms, colours, screen, sidebar, timeline]) => [
            Number(ms),
            Number(colours),
            screen,
            Number(sidebar),
            Number(timeline),
          ]),
      ),
    );
  });
}

/** The first time from which the strip in column `at` stays within `stillSettled` of its last picture. */
function settledFrom(frames, at) {
  let since = null;
  for (const frame of frames) {
    if (frame[at] >= 0 && frame[at] <= stillSettled) since ??= frame[0];
    else since = null;
  }
  return since;
}

function analyse(frames) {
  const firstPaint = frames.find((frame) => frame[1] > blankColours)?.[0] ?? null;
  return {
    firstPaint,
    sidebar: settledFrom(frames, 3),
    settled: settledFrom(frames, 4),
    samples: frames.length,
  };
}

const testApp = process.env.BANTERLY_TEST_APP ?? path.join(repoRoot, 'build-test/bin/banterly-desktop');
// What the page marks on its way (ui/foundation/boot/startupMarks.ts). A start with the last
// user's cached frame renders it before it reads the session; builds before that read first.
const steps = [
  ['navigation start', (t) => t.navigation],
  // The copy of the last frame that index.html paints before the scripts (builds since round 4).
  ['frame copy inserted', (t) => t.marks.copy],
  ['entry script run', (t) => t.marks.script],
  ['routes loaded', (t) => t.marks.routes],
  ['frame rendered', (t) => t.marks.frame],
  ['sidebar rendered', (t) => t.marks.sidebar],
  ['session read', (t) => t.marks.session],
  ['timeline rendered', (t) => t.marks.timeline],
];

/**
 * One start of the test build (the same UI, with WebDriver to read the page's timings): the
 * milliseconds from the launch to each step.
 */
async function timedStart(home) {
  const launched = Date.now();
  const app = await launchApp({ home, binary: testApp });
  try {
    await app.session.waitFor(
      () => app.session.execute("return performance.getEntriesByName('banterly:timeline').length > 0"),
      { timeout: 20000, message: 'the timeline' },
    );
    const page = await inPage(app.session, () => {
      const marks = Object.fromEntries(
        performance.getEntriesByType('mark').map((mark) => [mark.name.replace('banterly:', ''), mark.startTime]),
      );
      return { origin: performance.timeOrigin, marks };
    });
    if (!page.ok) throw new Error(page.error);
    const { origin, marks } = page.value;
    const shift = origin - launched;
    const at = (value) => (value === null || value === undefined ? null : value + shift);
    return {
      navigation: shift,
      marks: Object.fromEntries(Object.entries(marks).map(([name, value]) => [name, at(value)])),
    };
  } finally {
    await app.close();
  }
}

function capture(name) {
  const dir = path.join(repoRoot, 'build/bench-artifacts');
  mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  execFileSync('import', ['-window', 'root', file], { stdio: 'ignore' });
  return file;
}

// The floor: a bare WebKitGTK window of the same size loading a tiny page.
const bareWebKit = path.join(repoRoot, 'build/bin/bench-bare-webkit');

const backend = await startBackend({ seed: true });
const results = { online: [], offline: [] };
const floor = [];
const timings = [];
try {
  await storeSession(backend.url, 'ann');
  const home = makeHome();
  await primeCaches(home);
  if (existsSync(testApp)) {
    for (let run = 0; run < runs; run += 1) timings.push(await timedStart(home));
  }
  for (const mode of ['online', 'offline']) {
    if (mode === 'offline') await backend.stop();
    for (let run = 0; run < runs; run += 1) {
      const dump = process.argv.includes('--dump')
        ? path.join(repoRoot, `build/bench-artifacts/startup-${mode}-${run}`)
        : null;
      const frames = await sampleStart(home, 5000, dump);
      results[mode].push(analyse(frames));
      if (process.argv.includes('--frames')) {
        let previous = '';
        for (const frame of frames) {
          const now = frame.slice(1).join(' ');
          if (now !== previous) console.log(`${mode} ${run}: ${frame.join(' ')}`);
          previous = now;
        }
      }
    }
    if (keep) {
      // One more start to look at: the settled picture.
      const child = spawn(releaseApp, [], { env: appEnv(home), stdio: 'ignore' });
      await new Promise((resolve) => setTimeout(resolve, 3000));
      console.log(`settled picture: ${capture(`startup-${mode}`)}`);
      await stop(child);
    }
  }
  if (existsSync(bareWebKit)) {
    for (let run = 0; run < runs; run += 1) floor.push(analyse(await sampleStart(home, 3000, null, bareWebKit)));
  }
} finally {
  await backend.stop();
}

const ms = (value) => (value === null ? 'never' : `${Math.round(value)}`).padStart(8);
console.log(`release build, stored session, ${runs} runs each, median (runs) in ms`);
console.log(`${'backend'.padEnd(10)}${'first paint'.padStart(12)}${'sidebar'.padStart(10)}${'timeline'.padStart(10)}  runs (paint/sidebar/timeline)`);
for (const [mode, list] of Object.entries(results)) {
  const each = list.map((r) => [r.firstPaint, r.sidebar, r.settled].map((v) => (v === null ? '-' : Math.round(v))).join('/')).join('  ');
  console.log(
    `${(mode === 'online' ? 'running' : 'stopped').padEnd(10)}${ms(median(list.map((r) => r.firstPaint))).padStart(12)}${ms(median(list.map((r) => r.sidebar))).padStart(10)}${ms(median(list.map((r) => r.settled))).padStart(10)}  ${each}`,
  );
}

if (floor.length > 0) {
  console.log(
    `${'bare WebKitGTK window, tiny page (floor)'.padEnd(10)}  first paint ${ms(median(floor.map((r) => r.firstPaint))).trim()}  runs ${floor.map((r) => (r.firstPaint === null ? '-' : Math.round(r.firstPaint))).join(' ')}`,
  );
}

if (timings.length > 0) {
  console.log(`\nwhere the time goes (test build with WebDriver attached, backend running), ms since launch`);
  console.log(`${'step'.padEnd(22)}${'median'.padStart(8)}  runs`);
  for (const [name, pick] of steps) {
    const values = timings.map(pick);
    console.log(
      `${name.padEnd(22)}${ms(median(values))}  ${values.map((v) => (v === null || v === undefined ? '-' : Math.round(v))).join(' ')}`,
    );
  }
}
