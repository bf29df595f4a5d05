// The shell loads its web-process extension into the page's web process and, once the page has
// gone quiet after a burst of scrolling, asks it once to give back the memory the page no longer
// uses (the app logs the answer under G_MESSAGES_DEBUG=hearthkit).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { coverWindow, launchApp } from '../lib/app.mjs';

/** The app's WebKit web process (a direct child named WebKitWebProcess). */
function webProcessOf(appPid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      if (parent === appPid && name.startsWith('WebKitWebProces')) return Number(entry);
    } catch {
      // Ended meanwhile.
    }
  }
  return null;
}

const released = /web process released unused memory in \d+ ms/g;

/** The app with the shell's debug messages on (they log each release), its UI mounted. */
async function launchLoggingReleases() {
  const app = await launchApp({ env: { G_MESSAGES_DEBUG: 'hearthkit' } });
  await app.session.waitFor(
    () => app.session.execute('return document.getElementById("root").childElementCount > 0'),
    { message: 'the UI to mount' },
  );
  return app;
}

describe('giving back the web process memory', () => {
  let app;
  before(async () => {
    app = await launchLoggingReleases();
  });
  after(async () => {
    await app?.close();
  });

  it('loads the extension into the web process', () => {
    const web = webProcessOf(app.pid);
    assert.ok(web, 'a web process of the app');
    assert.match(
      readFileSync(`/proc/${web}/maps`, 'utf8'),
      /\/web-extension-[0-9a-f]{16}\/libhearthkit-web-extension\.so/,
    );
  });

  it('releases once after a burst of scrolling goes quiet, not before', async () => {
    const count = () => (app.output().match(released) ?? []).length;
    assert.equal(count(), 0, 'nothing released before any input');
    // The window sits at the top left of the display; wheel events over the page.
    execFileSync('xdotool', ['mousemove', '400', '300']);
    execFileSync('xdotool', ['click', '--repeat', '60', '--delay', '15', '4']);
    assert.equal(count(), 0, 'nothing released while scrolling');
    await app.session.waitFor(() => count() > 0, { timeout: 20000, message: `the release answered\n${app.output()}` });
    // Quiet for longer again: the same quiet period gives no second release.
    await new Promise((resolve) => setTimeout(resolve, 6000));
    assert.equal(count(), 1);
  });
});

describe('giving back the web process memory when the window is left', () => {
  let app;
  let cover;
  before(async () => {
    app = await launchLoggingReleases();
  });
  after(async () => {
    cover?.close();
    await app?.close();
  });

  it('releases once the window loses the focus after a little input', async () => {
    const count = () => (app.output().match(released) ?? []).length;
    const [window] = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(app.pid)], {
      encoding: 'utf8',
    })
      .trim()
      .split('\n');
    execFileSync('xdotool', ['windowfocus', '--sync', window]);
    await app.session.waitFor(() => app.session.execute('return document.hasFocus()'), { message: 'the page focused' });
    // Far less than a burst: only leaving the window asks for the release.
    execFileSync('xdotool', ['mousemove', '400', '300']);
    execFileSync('xdotool', ['click', '--repeat', '3', '--delay', '15', '4']);
    cover = coverWindow();
    await app.session.waitFor(() => cover.raise(), { message: 'another window in front' });
    await app.session.waitFor(() => count() > 0, { timeout: 10000, message: `the release answered\n${app.output()}` });
    assert.equal(count(), 1);
  });
});
