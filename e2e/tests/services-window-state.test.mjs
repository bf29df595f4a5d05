// The window-state file: written at exit, restored at the next start, and ignored when damaged.
// Maximising needs a window manager, so the test runs openbox on the private display.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHome } from '../lib/app.mjs';

const stateFile = (home) => path.join(home, '.local/share/co.lumenfold.banterly/.window-state.json');

// Closes the window as the user would and waits for the app to end by itself.
async function closeWindow(app) {
  await app.session.command('DELETE', '/window').catch(() => null);
  const status = await app.exited;
  await app.close();
  return status;
}

// The window manager applies a restored state some time after the window maps (longer on a busy
// machine), so the rectangle counts once it has held still for a few readings in a row.
async function rectOf(app, { settle = 300, timeout = 10000 } = {}) {
  const deadline = Date.now() + timeout;
  let last = await app.session.command('GET', '/window/rect');
  let stableSince = Date.now();
  while (Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await app.session.command('GET', '/window/rect');
    if (JSON.stringify(now) !== JSON.stringify(last)) {
      last = now;
      stableSince = Date.now();
    } else if (Date.now() - stableSince >= settle) {
      return now;
    }
  }
  return last;
}

// Reads the rectangle until it equals `expected`, for a state the window manager applies late.
async function rectBecomes(app, expected, timeout = 10000) {
  const deadline = Date.now() + timeout;
  let rect = await rectOf(app);
  while (JSON.stringify(rect) !== JSON.stringify(expected) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 200));
    rect = await app.session.command('GET', '/window/rect');
  }
  return rect;
}

describe('window state', () => {
  let wm;
  before(async () => {
    wm = spawn('openbox', [], { stdio: 'ignore' });
    await new Promise((resolve) => setTimeout(resolve, 500));
  });
  after(() => wm?.kill('SIGTERM'));

  it('opens at the manifest size with no file, then as it was left after moving and resizing', async () => {
    const home = makeHome();
    let app = await launchApp({ home });
    const first = await rectOf(app);
    assert.deepEqual([first.width, first.height], [1200, 800]);
    await app.session.command('POST', '/window/rect', { x: 110, y: 70, width: 1300, height: 860 });
    const moved = await rectOf(app);
    assert.equal(await closeWindow(app), 0);

    const saved = JSON.parse(readFileSync(stateFile(home), 'utf8')).main;
    assert.deepEqual([saved.width, saved.height, saved.maximized], [1300, 860, false]);

    app = await launchApp({ home });
    try {
      assert.deepEqual(await rectBecomes(app, moved), moved);
    } finally {
      await app.close();
    }
  });

  it('reopens maximised, keeping the size it had before', async () => {
    const home = makeHome();
    let app = await launchApp({ home });
    await app.session.command('POST', '/window/rect', { x: 50, y: 40, width: 1250, height: 820 });
    await rectOf(app);
    await app.session.command('POST', '/window/maximize', {});
    const maximised = await rectOf(app);
    assert.ok(maximised.width > 1250);
    assert.equal(await closeWindow(app), 0);

    const saved = JSON.parse(readFileSync(stateFile(home), 'utf8')).main;
    assert.deepEqual([saved.width, saved.height, saved.maximized], [1250, 820, true]);

    app = await launchApp({ home });
    try {
      assert.deepEqual(await rectBecomes(app, maximised), maximised);
    } finally {
      await app.close();
    }
  });

  for (const [name, text] of [['garbage', '\u0000not json{'], ['a wrong shape', '{"main":{"width":"big"}}'], ['an empty file', '']]) {
    it(`opens at the manifest size when the file holds ${name}`, async () => {
      const home = makeHome();
      mkdirSync(path.dirname(stateFile(home)), { recursive: true });
      writeFileSync(stateFile(home), text);
      const app = await launchApp({ home });
      try {
        const rect = await rectOf(app);
        assert.deepEqual([rect.width, rect.height], [1200, 800]);
      } finally {
        await app.close();
      }
    });
  }

  it('answers the file name to the page', async () => {
    const app = await launchApp();
    try {
      const name = await app.session.executeAsync(
        'const done = arguments[0]; window.__HEARTHKIT__.invoke("plugin:window-state|filename").then(done, (e) => done(String(e)))',
      );
      assert.equal(name, '.window-state.json');
    } finally {
      await app.close();
    }
  });
});
