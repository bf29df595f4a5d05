#!/usr/bin/env node
// Scrolling back through 500 messages of a 10,000-message channel (#general, seeded through the
// chat service), with the wheel, in Debian's Chromium and in the desktop app (the test build,
// whose WebDriver reads the page's figures). In the page: long tasks (PerformanceObserver
// 'longtask', Chromium only) and the gaps between animation frames (both), of which frames over
// 50 ms are the ones a person sees stutter. --busy adds two processes spinning on the CPU (the
// machine has two cores) for the figures under load.
//
// Usage: node bench/ui/scrolling.mjs [--runs 3] [--pages 10] [--busy]   (from the repository
// root; it enters a private network and desktop session by itself)
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { launchApp } from '../../e2e/lib/app.mjs';
import { serveUi } from '../../e2e/lib/browser.mjs';
import { DEMO, startBackend } from '../../e2e/lib/backend.mjs';
import {
  insidePrivateSession,
  launchChromium,
  makeHome,
  median,
  openGeneralInChromium,
  option,
  repoRoot,
  requireBuilt,
  scrollBack,
  seedMessages,
  sleep,
  storeSession,
} from './session.mjs';

insidePrivateSession(new URL(import.meta.url).pathname);

const runs = Number(option('--runs', '3'));
const pages = Number(option('--pages', '10'));
const busy = process.argv.includes('--busy');
const testApp = process.env.BANTERLY_TEST_APP ?? path.join(repoRoot, 'build-test/bin/banterly-desktop');
requireBuilt(testApp, 'scripts/build test');

// Installed in the page before scrolling: records long tasks and the time between frames.
const startRecording = `
  window.__scrollBench = { longTasks: [], gaps: [], running: true };
  if (PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__scrollBench.longTasks.push(entry.duration);
    }).observe({ type: 'longtask' });
  } else {
    // WebKit has no long-task timing: its frame gaps tell the same story.
    window.__scrollBench.longTasks = null;
  }
  let last = performance.now();
  const tick = (now) => {
    window.__scrollBench.gaps.push(now - last);
    last = now;
    if (window.__scrollBench.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
`;
const stopRecording = `
  window.__scrollBench.running = false;
  return window.__scrollBench;
`;

function summarise({ longTasks, gaps }) {
  return {
    longTasks: longTasks === null ? null : longTasks.length,
    longestTask: longTasks === null ? null : Math.max(0, ...longTasks),
    frames: gaps.length,
    slowFrames: gaps.filter((gap) => gap > 50).length,
    longestFrame: Math.max(0, ...gaps),
  };
}

const backend = await startBackend({ seed: true });
const ui = await serveUi();
const burners = [];
const results = { chromium: [], app: [] };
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
      const read = await scrollBack(backend, () => page.mouse.wheel(0, -1200), pages, 100);
      await sleep(1000);
      results.chromium.push({ ...summarise(await page.evaluate(`(() => {${stopRecording}})()`)), read });
    } finally {
      await browser.close();
    }

    const app = await launchApp({ home, binary: testApp });
    try {
      await app.session.waitForElement('textarea[aria-label="Message #general"]', { timeout: 30000 });
      await sleep(2000);
      await app.session.execute(startRecording);
      // The app's window sits at the top left of the display; the timeline is right of the sidebar.
      execFileSync('xdotool', ['mousemove', '700', '400']);
      const read = await scrollBack(
        backend,
        () => execFileSync('xdotool', ['click', '--repeat', '6', '--delay', '15', '4']),
        pages,
        100,
      );
      await sleep(1000);
      results.app.push({ ...summarise(await app.session.execute(stopRecording)), read });
    } finally {
      await app.close();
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
]) {
  const med = (pick) => median(list.map(pick));
  console.log(
    `${name.padEnd(22)}${cell(med((r) => r.longTasks))}${cell(med((r) => r.longestTask))}${cell(med((r) => r.frames))}${cell(
      med((r) => r.slowFrames),
    )}${cell(med((r) => r.longestFrame))}  ${list.map((r) => r.read).join(' ')}`,
  );
}
for (const [name, list] of Object.entries(results)) {
  console.log(
    `${name} runs (long tasks/longest, frames over 50 ms/longest): ${list
      .map((r) => `${r.longTasks ?? '-'}/${r.longestTask === null ? '-' : Math.round(r.longestTask)}, ${r.slowFrames}/${Math.round(r.longestFrame)}`)
      .join('  ')}`,
  );
}
