// Restarting: the page asks, the process starts its executable again in place and the window
// comes back with a fresh page.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';
import { freePort, inPage, launchApp } from '../lib/app.mjs';
import { Session } from '../lib/webdriver.mjs';

describe('process restart', () => {
  let app;
  let driver;
  after(async () => {
    driver?.kill('SIGTERM');
    await app?.close();
  });

  it('starts the app again as the same process with a fresh page', async () => {
    app = await launchApp();
    await inPage(app.session, () => (window.__beforeRestart = true));
    await inPage(app.session, () => window.__HEARTHKIT__.invoke('plugin:process|restart')).catch(() => null);

    // The restarted app opens its inspector on the same port; a new driver attaches to it.
    const inspector = /WEBKIT_INSPECTOR_SERVER=127\.0\.0\.1:(\d+)/.exec(
      readFileSync(`/proc/${app.pid}/environ`, 'utf8').replaceAll('\0', '\n'),
    )[1];
    const port = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${port}`, `--target=127.0.0.1:${inspector}`], { stdio: 'ignore' });
    let session;
    for (let i = 0; i < 100 && !session; i++) {
      session = await Session.create(`http://127.0.0.1:${port}`).catch(() => null);
      if (!session) await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok(session, 'the restarted app accepts a WebDriver session');
    await session.waitFor(async () => (await session.url()).startsWith('hearthkit://'), { message: 'the page' });
    assert.equal(app.child.exitCode, null, 'the same process lives on');
    assert.equal(await session.execute('return window.__beforeRestart === undefined'), true);
    await session.delete();
  });
});
