#!/usr/bin/env node
// The work of scrolling back through 500 messages of the 10,000-message #general, counted rather
// than timed, so that builds compare on a loaded machine: in Debian's Chromium (DevTools
// protocol) the page's layouts, style recalculations, script and task time per scrolled message,
// and what stays after scrolling (DOM nodes, event listeners, mounted rows, the JavaScript heap
// after a full collection); in the desktop app (the test build, through WebDriver) the DOM nodes
// and mounted rows before and after. --profile also takes a CPU profile in Chromium while
// scrolling and prints the functions with the most own time.
//
// Usage: node bench/ui/scroll-work.mjs [--runs 3] [--pages 10] [--profile] [--no-app]
// (from the repository root; it enters a private network and desktop session by itself)
import { execFileSync } from 'node:child_process';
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
const profile = process.argv.includes('--profile');
const withApp = !process.argv.includes('--no-app');
const testApp = process.env.BANTERLY_TEST_APP ?? path.join(repoRoot, 'build-test/bin/banterly-desktop');
if (withApp) requireBuilt(testApp, 'scripts/build test');

const countDom = `return {
  elements: document.getElementsByTagName('*').length,
  rows: document.querySelectorAll('[data-row-key]').length,
}`;

// Counts the page's DOM work: elements created, attributes and texts changed.
const watchMutations = `
  window.__scrollWork = { nodes: 0, attributes: 0, texts: 0, created: 0, longTasks: [] };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__scrollWork.longTasks.push(entry.duration);
  }).observe({ type: 'longtask' });
  for (const name of ['createElement', 'createElementNS']) {
    const original = Document.prototype[name];
    Document.prototype[name] = function (...args) {
      window.__scrollWork.created += 1;
      return original.apply(this, args);
    };
  }
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'attributes') window.__scrollWork.attributes += 1;
      else if (record.type === 'characterData') window.__scrollWork.texts += 1;
      else window.__scrollWork.nodes += record.addedNodes.length + record.removedNodes.length;
    }
  }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
`;

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map(({ name, value }) => [name, value]));
}

async function settled(cdp, page) {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const m = await metrics(cdp);
  const dom = await page.evaluate(`(() => {${countDom}})()`);
  return { heapMb: m.JSHeapUsedSize / 1048576, nodes: m.Nodes, listeners: m.JSEventListeners, ...dom };
}

/** The functions with the most own time, and with the most time including callees, in a CPU profile. */
function topFunctions(cpuProfile, count = 25) {
  const byId = new Map(cpuProfile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of cpuProfile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const nameOf = (node) => {
    const frame = node.callFrame;
    const file = frame.url ? frame.url.split('/').pop() : '';
    return `${frame.functionName || '(anonymous)'} ${file}:${frame.lineNumber + 1}`;
  };
  const self = new Map();
  const total = new Map();
  const dt = cpuProfile.timeDeltas;
  let sum = 0;
  for (let i = 0; i < cpuProfile.samples.length; i += 1) {
    const ms = (dt[i] ?? 0) / 1000;
    sum += ms;
    let node = byId.get(cpuProfile.samples[i]);
    self.set(nameOf(node), (self.get(nameOf(node)) ?? 0) + ms);
    const seen = new Set();
    while (node) {
      const name = nameOf(node);
      if (!seen.has(name)) {
        seen.add(name);
        total.set(name, (total.get(name) ?? 0) + ms);
      }
      node = byId.get(parent.get(node.id));
    }
  }
  const sorted = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, count);
  return { total: sum, top: sorted(self), inclusive: sorted(total) };
}

const backend = await startBackend({ seed: true });
const ui = await serveUi();
const results = { chromium: [], app: [] };
try {
  console.error('seeding 10,000 messages into #general…');
  await seedMessages(backend.url, DEMO.channels.general, 10000);
  await storeSession(backend.url, 'ann');
  const home = makeHome();
  for (let run = 0; run < runs; run += 1) {
    const browser = await launchChromium();
    try {
      const page = await openGeneralInChromium(browser, ui.url);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Performance.enable');
      await sleep(2000);
      const idle = await settled(cdp, page);
      const before = await metrics(cdp);
      if (profile && run === 0) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
        await cdp.send('Profiler.start');
      }
      await page.evaluate(watchMutations);
      await page.mouse.move(700, 400);
      const read = await scrollBack(backend, () => page.mouse.wheel(0, -1200), pages, 100);
      await sleep(1000);
      const after = await metrics(cdp);
      const changes = await page.evaluate('window.__scrollWork');
      if (profile && run === 0) {
        const { profile: cpu } = await cdp.send('Profiler.stop');
        const { total, top, inclusive } = topFunctions(cpu, 40);
        console.log(`CPU profile while scrolling (Chromium, ${total.toFixed(0)} ms sampled), own time:`);
        for (const [name, ms] of top) console.log(`${ms.toFixed(1).padStart(9)} ms  ${name}`);
        console.log('including callees:');
        for (const [name, ms] of inclusive) console.log(`${ms.toFixed(1).padStart(9)} ms  ${name}`);
      }
      const scrolled = await settled(cdp, page);
      const messages = read * 50;
      const per = (name) => (after[name] - before[name]) / messages;
      results.chromium.push({
        read,
        layouts: per('LayoutCount'),
        domNodes: changes.created / messages,
        domAttributes: changes.attributes / messages,
        longTasks: changes.longTasks.length,
        longest: Math.max(0, ...changes.longTasks),
        styles: per('RecalcStyleCount'),
        taskMs: per('TaskDuration') * 1000,
        scriptMs: per('ScriptDuration') * 1000,
        layoutMs: per('LayoutDuration') * 1000,
        idle,
        scrolled,
      });
    } finally {
      await browser.close();
    }

    if (!withApp) continue;
    const app = await launchApp({ home, binary: testApp });
    try {
      await app.session.waitForElement('textarea[aria-label="Message #general"]', { timeout: 30000 });
      await sleep(2000);
      const idle = await app.session.execute(countDom);
      execFileSync('xdotool', ['mousemove', '700', '400']);
      const read = await scrollBack(
        backend,
        () => execFileSync('xdotool', ['click', '--repeat', '6', '--delay', '15', '4']),
        pages,
        100,
      );
      await sleep(2000);
      const scrolled = await app.session.execute(countDom);
      results.app.push({ read, idle, scrolled });
    } finally {
      await app.close();
    }
  }
} finally {
  await ui.close();
  await backend.stop();
}

const med = (list, pick) => median(list.map(pick));
const num = (value, digits = 1) => (value === null ? '-' : value.toFixed(digits)).padStart(10);
console.log(`scrolling back ${pages * 50} messages of #general; median of ${runs} runs`);
console.log('Chromium, per scrolled message (elements created, attributes changed, layouts, style recalculations, times):');
console.log(`${'elements'.padStart(10)}${'DOM attrs'.padStart(10)}${'layouts'.padStart(10)}${'styles'.padStart(10)}${'task ms'.padStart(10)}${'script ms'.padStart(10)}${'layout ms'.padStart(10)}${'long tasks'.padStart(11)}${'longest'.padStart(8)}  pages read`);
const c = results.chromium;
console.log(
  `${num(med(c, (r) => r.domNodes), 1)}${num(med(c, (r) => r.domAttributes), 1)}${num(med(c, (r) => r.layouts), 2)}${num(med(c, (r) => r.styles), 2)}${num(med(c, (r) => r.taskMs), 2)}${num(
    med(c, (r) => r.scriptMs),
    2,
  )}${num(med(c, (r) => r.layoutMs), 2)}${num(med(c, (r) => r.longTasks), 0).padStart(11)}${num(
    med(c, (r) => r.longest),
    0,
  ).slice(2)}  ${c.map((r) => r.read).join(' ')}`,
);
console.log('What stays (after a full collection in Chromium):');
console.log(`${'program'.padEnd(22)}${'state'.padEnd(10)}${'heap MB'.padStart(10)}${'nodes'.padStart(10)}${'listeners'.padStart(10)}${'elements'.padStart(10)}${'rows'.padStart(10)}`);
for (const state of ['idle', 'scrolled']) {
  console.log(
    `${'Chromium'.padEnd(22)}${state.padEnd(10)}${num(med(c, (r) => r[state].heapMb))}${num(med(c, (r) => r[state].nodes), 0)}${num(
      med(c, (r) => r[state].listeners),
      0,
    )}${num(med(c, (r) => r[state].elements), 0)}${num(med(c, (r) => r[state].rows), 0)}`,
  );
}
for (const state of ['idle', 'scrolled']) {
  const a = results.app;
  if (a.length === 0) break;
  console.log(
    `${'desktop app (test)'.padEnd(22)}${state.padEnd(10)}${'-'.padStart(10)}${'-'.padStart(10)}${'-'.padStart(10)}${num(
      med(a, (r) => r[state].elements),
      0,
    )}${num(med(a, (r) => r[state].rows), 0)}`,
  );
}
