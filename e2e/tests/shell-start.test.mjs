// The desktop app starts as a single instance, serves its built-in page under its policy, and
// hands deep links from later launches to the running page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { inPage, launchAgain, launchApp, repoRoot } from '../lib/app.mjs';

describe('desktop app start', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it('renders the built-in page with both typefaces under its policy', async () => {
    const { session } = app;
    assert.equal(await session.title(), 'Banterly');
    await session.waitFor(() => session.execute('return document.getElementById("root").childElementCount > 0'), {
      message: 'the UI to mount',
    });
    const fonts = await inPage(session, async () => {
      const loaded = await Promise.all([
        document.fonts.load('16px "Plus Jakarta Sans"'),
        document.fonts.load('16px "JetBrains Mono"'),
      ]);
      return loaded.map((faces) => faces.length);
    });
    assert.deepEqual(fonts, { ok: true, value: [1, 1] });
    // The window really painted: a blank or unpainted window has only a colour or two.
    const shot = app.screenshot('shell-start');
    const colours = Number(execFileSync('convert', [shot, '-format', '%k', 'info:'], { encoding: 'utf8' }));
    assert.ok(colours > 20, `the window shows ${colours} colours`);
  });

  it('sends the policy header with the shell script hashes on the page only', async () => {
    const result = await inPage(app.session, async () => {
      const page = await fetch('/s/space/c/channel');
      const script = document.querySelector('script[type=module]').src;
      const asset = await fetch(script);
      return {
        status: page.status,
        policy: page.headers.get('content-security-policy'),
        pageType: page.headers.get('content-type'),
        assetPolicy: asset.headers.get('content-security-policy'),
        assetType: asset.headers.get('content-type'),
      };
    });
    assert.ok(result.ok, result.error);
    const { status, policy, pageType, assetPolicy, assetType } = result.value;
    assert.equal(status, 200);
    assert.equal(pageType, 'text/html');
    assert.match(policy, /^default-src 'self'; connect-src /);
    assert.match(policy, /; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+$/);
    assert.equal(assetPolicy, null);
    assert.equal(assetType, 'text/javascript');
  });

  it('keeps inline scripts from running', async () => {
    const result = await inPage(app.session, () => {
      window.__inlineRan = false;
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true';
      document.body.append(script);
      return window.__inlineRan;
    });
    assert.deepEqual(result, { ok: true, value: false });
  });

  it('hands a second launch over and stays the only window, focused', async () => {
    const second = await launchAgain();
    assert.equal(second.code, 0, second.stderr);
    assert.equal(app.child.exitCode, null, 'the first instance keeps running');
    await app.session.waitFor(() => app.session.execute('return document.hasFocus()'), {
      message: 'the window to be focused',
    });
  });

  it('delivers the URLs of a second launch to the page', async () => {
    const { session } = app;
    const listening = await inPage(session, async () => {
      window.__deepLinks = [];
      await window.__HEARTHKIT__.listen('deep-link://new-url', (event) => window.__deepLinks.push(event.payload));
      return true;
    });
    assert.ok(listening.ok, listening.error);
    const url = 'banterly-desktop://auth/callback?code=1';
    const second = await launchAgain([url]);
    assert.equal(second.code, 0, second.stderr);
    const delivered = await session.waitFor(() => session.execute('return window.__deepLinks.length ? window.__deepLinks : null'), {
      message: 'the deep link',
    });
    assert.deepEqual(delivered, [[url]]);
    const current = await inPage(session, () => window.__HEARTHKIT__.invoke('plugin:deep-link|get_current'));
    assert.deepEqual(current, { ok: true, value: [url] });
  });

  it('ignores a malformed deep-link payload and keeps running', async () => {
    for (const payload of ['not a list', ['relative'], [42]]) {
      const result = await inPage(
        app.session,
        (p) => window.__HEARTHKIT__.invoke('plugin:event|emit', { event: 'deep-link://new-url', payload: p }),
        payload,
      );
      // Whether the page may emit it depends on its grants; either way nothing breaks.
      assert.ok(result.ok || typeof result.error === 'string');
    }
    assert.equal(app.child.exitCode, null);
    assert.equal(await app.session.title(), 'Banterly');
  });
});

describe('release build', () => {
  const release = path.join(repoRoot, 'build/bin/banterly-desktop');
  it('carries no WebDriver automation', { skip: !existsSync(release) && 'no release build' }, () => {
    const symbols = execFileSync('nm', ['-D', '--undefined-only', release], { encoding: 'utf8' });
    assert.doesNotMatch(symbols, /webkit_web_context_set_automation_allowed/);
  });
});

describe('deep links from the system', () => {
  it('opens a banterly-desktop: link in the running app through the declared scheme handler', async () => {
    const app = await launchApp();
    try {
      const env = { ...process.env, XDG_DATA_HOME: path.join(app.home, '.local/share'), XDG_CONFIG_HOME: path.join(app.home, '.config') };
      execFileSync(path.join(repoRoot, 'scripts/install-desktop-entry'), [path.join(repoRoot, 'build-test/bin/banterly-desktop')], { env });
      const handler = execFileSync('xdg-mime', ['query', 'default', 'x-scheme-handler/banterly-desktop'], { env, encoding: 'utf8' });
      assert.equal(handler.trim(), 'banterly-desktop.desktop');

      await inPage(app.session, async () => {
        window.__deepLinks = [];
        await window.__HEARTHKIT__.listen('deep-link://new-url', (event) => window.__deepLinks.push(event.payload));
      });
      const url = 'banterly-desktop://auth/callback?code=abc%20def&state=1';
      execFileSync('xdg-open', [url], { env: { ...env, HOME: app.home } });
      const delivered = await app.session.waitFor(
        () => app.session.execute('return window.__deepLinks.length ? window.__deepLinks : null'),
        { message: 'the link from xdg-open' },
      );
      assert.deepEqual(delivered, [[url]]);
    } finally {
      await app.close();
    }
  });
});
