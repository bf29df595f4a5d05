#!/usr/bin/env node
// Scrolling back through 500 messages of a 10,000-message channel (#general, seeded through the
// chat service), with the wheel, in Debian's Chromium and in the desktop app (the test build,
// whose WebDriver reads the page's figures). In the page: long tasks (PerformanceObserver
// 'longtask', Chromium only) and the gaps between animation frames (both), of which frames over
// 50 ms are the ones a person sees stutter. --busy adds two processes spinning on the CPU (the
// machine has two cores) for the figures under load.
// The floor, in the same runs: a bare WebKitGTK window (bench-bare-webkit) and a bare Chromium on
// a trivial page (static message-like rows, a square turned every frame), scrolled by the same
// wheel as the app and Chromium for as many rounds, with the same frame recorder: its slow frames
// are the engine's and the machine's, not the UI's (--no-floors leaves it out).
//
// Usage: node bench/ui/scrolling.mjs [--runs 3] [--pages 10] [--busy] [--no-floors]   (from the
// repository root; it enters a private network and desktop session by itself)
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';
import { appEnv, launchApp } from '../../e2e/lib/app.mjs';
import { serveUi } from '../../e2e/lib/browser.mjs';
import { DEMO, startBackend } from '../../e2e/lib/backend.mjs';
import {
  insidePrivateSession,
  launchChromium,
  makeHome,
  median,
  openGeneralInChromium,
  option,
  processTree,
  repoRoot,
  requireBuilt,
  scrollBack,
  seedMessages,
  sleep,
  stop,
  storeSession,
} from './session.mjs';

insidePrivateSession(new URL(import.meta.url).pathname);

const runs = Number(option('--runs', '3'));
const pages = Number(option('--pages', '10'));
const busy = process.argv.includes('--busy');
const testApp = process.env.BANTERLY_TEST_APP ?? path.join(repoRoot, 'build-test/bin/banterly-desktop');
requireBuilt(testApp, 'scripts/build test');
const bareWebKit = path.join(path.dirname(testApp), 'bench-bare-webkit');
const floors = !process.argv.includes('--no-floors');
if (floors) requireBuilt(bareWebKit, 'cmake --build build-test --target bench-bare-webkit (or --no-floors)');
const scrollPage = pathToFileURL(path.join(repoRoot, 'bench/ui/pages/scroll.html')).href;

// Installed in the page before scrolling: records long tasks and the time between frames, and
// for each frame what the page changed since the one before (elements added: the list's rows
// entering) and when the timeline's page reads answered, so that a slow frame can be told apart
// as one with the page's work in it or one without (the machine's and the engine's).
const startRecording = `
  window.__scrollBench = { longTasks: [], gaps: [], added: [], ends: [], running: true, since: performance.now() };
  if (PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__scrollBench.longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  } else {
    // WebKit has no long-task timing: its frame gaps tell the same story.
    window.__scrollBench.longTasks = null;
  }
  let added = 0;
  window.__scrollBench.observer = new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType === 1) added += 1 + node.getElementsByTagName('*').length;
      }
    }
  });
  window.__scrollBench.observer.observe(document.body, { childList: true, subtree: true });
  let last = performance.now();
  const tick = (now) => {
    window.__scrollBench.gaps.push(now - last);
    window.__scrollBench.ends.push(now);
    window.__scrollBench.added.push(added);
    added = 0;
    last = now;
    if (window.__scrollBench.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
`;
const stopRecording = `
  window.__scrollBench.running = false;
  window.__scrollBench.observer.disconnect();
  const { longTasks, gaps, added, ends, since } = window.__scrollBench;
  const pages = performance
    .getEntriesByType('resource')
    .filter((entry) => entry.name.includes('/rest/v1/message') && entry.responseEnd > since)
    .map((entry) => entry.responseEnd);
  return { longTasks, gaps, added, ends, pages };
`;

/** CPU time and time waiting for a CPU (run queue), in ms, of one thread (zeros when it is gone). */
function threadTimes(pid, tid) {
  try {
    const [cpu, wait] = readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ').map(Number);
    return { cpu: cpu / 1e6, wait: wait / 1e6 };
  } catch {
    return { cpu: 0, wait: 0 };
  }
}

/** The same summed over every thread of a process (its painting and compositing threads too). */
function processTimes(pid) {
  const sum = { cpu: 0, wait: 0 };
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    // Gone.
  }
  for (const tid of tids) {
    const times = threadTimes(pid, tid);
    sum.cpu += times.cpu;
    sum.wait += times.wait;
  }
  return sum;
}

/**
 * Where the WebKit processes under this one spent the time so far: the web process's main thread
 * (the page's scripts, style, layout) and all its threads, and the UI process's main thread. A
 * stall in which the main thread waits for a CPU is the machine's; one in which it runs is work.
 */
function webKitTimes(uiName) {
  const tree = processTree(process.pid);
  const web = tree.find((entry) => entry.name.startsWith('WebKitWebProces'));
  const ui = tree.find((entry) => entry.name === uiName);
  if (!web || !ui) throw new Error('no WebKit web process or window process found');
  return { webMain: threadTimes(web.pid, web.pid), webAll: processTimes(web.pid), uiMain: threadTimes(ui.pid, ui.pid) };
}

function timesSince(before, after) {
  const delta = {};
  for (const key of Object.keys(before)) {
    delta[key] = { cpu: after[key].cpu - before[key].cpu, wait: after[key].wait - before[key].wait };
  }
  return delta;
}

// One round of the wheel in the app's window: six notches back.
const appWheel = ['click', '--repeat', '6', '--delay', '15', '4'];

/**
 * Sorts the slow frames by what the page did in them: frames in which elements were added (rows
 * entering the list), frames in which a page read answered (its rows merged) without elements
 * added, and frames with neither, whose slowness is the engine's and the machine's.
 */
function attribute({ gaps, added, ends, pages }) {
  const kinds = { rows: 0, page: 0, neither: 0 };
  const frames = { rows: 0, page: 0, neither: 0 };
  // Elements added in the slow and in the other frames that added any.
  const addedIn = { slow: [], other: [] };
  for (let i = 0; i < gaps.length; i += 1) {
    const from = ends[i] - gaps[i];
    const kind =
      added[i] > 0 ? 'rows' : pages.some((end) => end > from && end <= ends[i]) ? 'page' : 'neither';
    frames[kind] += 1;
    if (gaps[i] > 50) kinds[kind] += 1;
    if (added[i] > 0) addedIn[gaps[i] > 50 ? 'slow' : 'other'].push(added[i]);
  }
  return {
    slowBy: kinds,
    framesBy: frames,
    addedSlow: addedIn.slow.length ? median(addedIn.slow) : 0,
    addedOther: addedIn.other.length ? median(addedIn.other) : 0,
    addedTotal: added.reduce((sum, n) => sum + n, 0),
  };
}

function summarise(recorded) {
  const { longTasks, gaps } = recorded;
  return {
    longTasks: longTasks === null ? null : longTasks.length,
    longestTask: longTasks === null ? null : Math.max(0, ...longTasks),
    frames: gaps.length,
    slowFrames: gaps.filter((gap) => gap > 50).length,
    longestFrame: Math.max(0, ...gaps),
    ...attribute(recorded),
  };
}

/**
 * A bare WebKitGTK window on `uri` that runs scripts sent to it (see bench/ui/bare_webkit.cpp):
 * `evaluate(script)` resolves with the script's value.
 */
function startBareWebKit(uri) {
  const child = spawn(bareWebKit, [uri], { env: appEnv(makeHome()), stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const space = line.indexOf(' ');
    const [kind, text] = [line.slice(0, space), line.slice(space + 1)];
    const next = waiting.shift();
    if (!next) return;
    if (kind === 'result') next.resolve(JSON.parse(text));
    else next.reject(new Error(`in the bare WebKitGTK page: ${text}`));
  });
  return {
    child,
    evaluate(script) {
      return new Promise((resolve, reject) => {
        waiting.push({ resolve, reject });
        child.stdin.write(`${script}\n.\n`);
      });
    },
  };
}

/** Waits until the bare page has loaded (its rows are built by its own script). */
async function waitForLoad(bare) {
  const deadline = Date.now() + 20000;
  while ((await bare.evaluate('document.readyState')) !== 'complete') {
    if (Date.now() > deadline) throw new Error('the bare WebKitGTK page did not load');
    await sleep(100);
  }
}

const backend = await startBackend({ seed: true });
const ui = await serveUi();
const burners = [];
const results = { chromium: [], app: [], bareWebKit: [], bareChromium: [] };
try {
  console.error('seeding 10,000 messages into #general…');
  await seedMessages(backend.url, DEMO.channels.general, 10000);
  await storeSession(backend.url, 'ann');
  const home = makeHome();
  if (busy) {
    for (let i = 0; i < 2; i += 1) {
      burners.push(spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
    }
  }
  for (let run = 0; run < runs; run += 1) {
    const browser = await launchChromium();
    try {
      const page = await openGeneralInChromium(browser, ui.url);
      await sleep(2000);
      await page.evaluate(startRecording);
      await page.mouse.move(700, 400);
      let rounds = 0;
      const read = await scrollBack(
        backend,
        () => {
          rounds += 1;
          return page.mouse.wheel(0, -1200);
        },
        pages,
        100,
      );
      await sleep(1000);
      results.chromium.push({ ...summarise(await page.evaluate(`(() => {${stopRecording}})()`)), read, rounds });
    } finally {
      await browser.close();
    }

    const app = await launchApp({ home, binary: testApp });
    try {
      await app.session.waitForElement('textarea[aria-label="Message #general"]', { timeout: 30000 });
      await sleep(2000);
      await app.session.execute(startRecording);
      const timesBefore = webKitTimes('banterly-deskto');
      // The app's window sits at the top left of the display; the timeline is right of the sidebar.
      execFileSync('xdotool', ['mousemove', '700', '400']);
      let rounds = 0;
      const read = await scrollBack(
        backend,
        () => {
          rounds += 1;
          execFileSync('xdotool', appWheel);
        },
        pages,
        100,
      );
      await sleep(1000);
      const recorded = await app.session.execute(stopRecording);
      const times = timesSince(timesBefore, webKitTimes('banterly-deskto'));
      results.app.push({ ...summarise(recorded), read, rounds, times });
    } finally {
      await app.close();
    }

    if (floors) {
      // The same wheel, as many rounds as the app and Chromium took in this run, on the trivial page.
      const bare = startBareWebKit(scrollPage);
      try {
        await waitForLoad(bare);
        await sleep(2000);
        await bare.evaluate(startRecording);
        const timesBefore = webKitTimes('bench-bare-webk');
        execFileSync('xdotool', ['mousemove', '700', '400']);
        for (let round = 0; round < results.app.at(-1).rounds; round += 1) {
          execFileSync('xdotool', appWheel);
          await sleep(100);
        }
        await sleep(1000);
        const recorded = await bare.evaluate(`(() => {${stopRecording}})()`);
        const times = timesSince(timesBefore, webKitTimes('bench-bare-webk'));
        results.bareWebKit.push({ ...summarise(recorded), read: 0, times });
      } finally {
        await stop(bare.child);
      }

      const chromium = await launchChromium();
      try {
        const page = await (await chromium.newContext({ viewport: { width: 1200, height: 800 } })).newPage();
        await page.goto(scrollPage);
        await sleep(2000);
        await page.evaluate(startRecording);
        await page.mouse.move(700, 400);
        for (let round = 0; round < results.chromium.at(-1).rounds; round += 1) {
          await page.mouse.wheel(0, -1200);
          await sleep(100);
        }
        await sleep(1000);
        results.bareChromium.push({ ...summarise(await page.evaluate(`(() => {${stopRecording}})()`)), read: 0 });
      } finally {
        await chromium.close();
      }
    }
  }
} finally {
  for (const burner of burners) burner.kill('SIGKILL');
  await ui.close();
  await backend.stop();
}

const cell = (value, digits = 0) => (value === null ? '-' : value.toFixed(digits)).padStart(11);
console.log(
  `scrolling back ${pages * 50} messages of #general (10,060 messages)${busy ? ', two CPU burners running' : ''}; median of ${runs} runs`,
);
console.log(
  `${'program'.padEnd(22)}${'long tasks'.padStart(11)}${'longest ms'.padStart(11)}${'frames'.padStart(11)}${'over 50 ms'.padStart(11)}${'longest ms'.padStart(11)}  pages read`,
);
for (const [name, list] of [
  ['Chromium', results.chromium],
  ['desktop app (test)', results.app],
  ...(floors
    ? [
        ['bare Chromium, trivial', results.bareChromium],
        ['bare WebKitGTK, trivial', results.bareWebKit],
      ]
    : []),
]) {
  const med = (pick) => median(list.map(pick));
  console.log(
    `${name.padEnd(22)}${cell(med((r) => r.longTasks))}${cell(med((r) => r.longestTask))}${cell(med((r) => r.frames))}${cell(
      med((r) => r.slowFrames),
    )}${cell(med((r) => r.longestFrame))}  ${list.map((r) => r.read).join(' ')}`,
  );
}
for (const [name, list] of Object.entries(results).filter(([, list]) => list.length > 0)) {
  console.log(
    `${name} runs (long tasks/longest, frames over 50 ms/longest): ${list
      .map(
        (r) =>
          `${r.longTasks ?? '-'}/${r.longestTask === null ? '-' : Math.round(r.longestTask)}, ${r.slowFrames}/${Math.round(r.longestFrame)}${r.rounds ? ` (${r.rounds} wheel rounds)` : ''}`,
      )
      .join('  ')}`,
  );
}

// CPU time and run-queue waiting of the WebKit programs over the recording.
const timed = [
  ['desktop app (test)', results.app],
  ['bare WebKitGTK, trivial', results.bareWebKit],
].filter(([, list]) => list.length > 0);
console.log('WebKit threads over the recording, ms, median (CPU / waiting for a CPU)');
console.log(`${'program'.padEnd(26)}${'web main'.padStart(16)}${'web, all threads'.padStart(18)}${'window main'.padStart(16)}`);
for (const [name, list] of timed) {
  const pair = (key) =>
    `${median(list.map((r) => r.times[key].cpu)).toFixed(0)} / ${median(list.map((r) => r.times[key].wait)).toFixed(0)}`;
  console.log(`${name.padEnd(26)}${pair('webMain').padStart(16)}${pair('webAll').padStart(18)}${pair('uiMain').padStart(16)}`);
}

// Which frames the slow ones were: the page's work in them, or neither (the floor's kind).
console.log('frames over 50 ms by what the page did in them, median (of all frames of that kind)');
console.log(`${'program'.padEnd(26)}${'rows added'.padStart(16)}${'page answered'.padStart(16)}${'neither'.padStart(16)}`);
for (const [name, list] of [
  ['Chromium', results.chromium],
  ['desktop app (test)', results.app],
  ['bare WebKitGTK, trivial', results.bareWebKit],
].filter(([, list]) => list.length > 0)) {
  const pair = (kind) =>
    `${median(list.map((r) => r.slowBy[kind]))} (${median(list.map((r) => r.framesBy[kind]))})`;
  console.log(`${name.padEnd(26)}${pair('rows').padStart(16)}${pair('page').padStart(16)}${pair('neither').padStart(16)}`);
}
console.log('elements added, median per frame that added any: slow frames / the others; in all');
for (const [name, list] of [
  ['Chromium', results.chromium],
  ['desktop app (test)', results.app],
]) {
  const med = (pick) => median(list.map(pick)).toFixed(0);
  console.log(`${name.padEnd(26)}${`${med((r) => r.addedSlow)} / ${med((r) => r.addedOther)}; ${med((r) => r.addedTotal)}`.padStart(24)}`);
}
