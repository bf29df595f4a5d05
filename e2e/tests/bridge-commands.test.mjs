// The page reaches the host's commands and the shell's services through window.__HEARTHKIT__:
// keychain secrets in the real keyring, the OAuth loopback listener, argument errors, unknown
// names, and the grant table that lets the page read the window but not close or move it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { inPage, launchApp } from '../lib/app.mjs';

const SERVICE = 'co.lumenfold.banterly';

/** What secret-tool finds for one key; '' when nothing. */
function lookup(key) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', SERVICE, 'account', key], {
      encoding: 'utf8',
    });
  } catch {
    return '';
  }
}

describe('command bridge', () => {
  let app;
  const invoke = (command, args) =>
    inPage(app.session, (c, a) => window.__HEARTHKIT__.invoke(c, a), command, args ?? null);

  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it('stores, reads and deletes a secret in the real keyring', async () => {
    const key = `e2e-${process.pid}`;
    const value = 'sess\u00e9 \u{1F511} {"a":1}';
    assert.deepEqual(await invoke('secret_get', { key }), { ok: true, value: null });
    assert.deepEqual(await invoke('secret_set', { key, value, extra: 3 }), {
      ok: true,
      value: null,
    });
    assert.equal(lookup(key), value);
    assert.deepEqual(await invoke('secret_get', { key }), { ok: true, value });
    assert.deepEqual(await invoke('secret_set', { key, value: 'second' }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke('secret_get', { key }), { ok: true, value: 'second' });
    assert.deepEqual(await invoke('secret_delete', { key }), { ok: true, value: null });
    assert.equal(lookup(key), '');
    assert.deepEqual(await invoke('secret_delete', { key }), { ok: true, value: null });
  });

  it('rejects a missing or wrongly typed argument without running the command', async () => {
    const cases = [
      ['secret_get', undefined, 'key'],
      ['secret_get', { Key: 'x' }, 'key'],
      ['secret_set', { key: 'e2e-typed', value: 42 }, 'value'],
      ['secret_delete', { key: null }, 'key'],
    ];
    for (const [command, args, argument] of cases) {
      const result = await invoke(command, args);
      assert.equal(result.ok, false, `${command} ${JSON.stringify(args)}`);
      assert.match(result.error, new RegExp(`\`${argument}\`.*\`${command}\``));
    }
    assert.equal(lookup('e2e-typed'), '', 'nothing was written');
  });

  it('rejects names it does not know, including a differently cased one', async () => {
    for (const name of ['Secret_get', 'SECRET_GET', 'secret_list']) {
      assert.deepEqual(await invoke(name, { key: 'x' }), {
        ok: false,
        error: `command ${name} not found`,
      });
    }
  });

  it('listens once on a loopback port and hands the callback address to the page', async () => {
    const ready = await inPage(app.session, async () => {
      window.__oauth = [];
      await window.__HEARTHKIT__.listen('hearthkit://oauth-callback', (event) =>
        window.__oauth.push(event.payload),
      );
      return true;
    });
    assert.ok(ready.ok, ready.error);
    const first = await invoke('oauth_listen');
    const second = await invoke('oauth_listen');
    assert.ok(first.ok && second.ok);
    assert.ok(Number.isInteger(first.value) && first.value >= 1 && first.value <= 65535);
    assert.notEqual(first.value, second.value);

    const icon = await fetch(`http://127.0.0.1:${first.value}/favicon.ico`);
    assert.equal(icon.status, 404);
    const callback = `http://127.0.0.1:${first.value}/auth/callback?code=abc&state=x%20y`;
    const answer = await fetch(callback);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get('content-type'), 'text/html; charset=utf-8');
    assert.match(await answer.text(), /<title>Signed in<\/title>/);

    const delivered = await app.session.waitFor(
      () => app.session.execute('return window.__oauth.length ? window.__oauth : null'),
      { message: 'the callback event' },
    );
    assert.deepEqual(delivered, [callback]);
    // The second listener still waits; let it finish too.
    assert.equal((await fetch(`http://127.0.0.1:${second.value}/auth/callback`)).status, 200);
    await app.session.waitFor(() => app.session.execute('return window.__oauth.length === 2'), {
      message: 'the second callback event',
    });
  });

  it('allows the granted window reads and refuses closing or moving the window', async () => {
    assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '2026.1116.2147' });
    assert.deepEqual(await invoke('plugin:window|title'), { ok: true, value: 'Banterly' });
    assert.deepEqual(await invoke('plugin:window|is_fullscreen'), { ok: true, value: false });
    const size = await invoke('plugin:window|inner_size');
    assert.ok(size.ok && size.value.width > 0 && size.value.height > 0, JSON.stringify(size));
    for (const operation of ['close', 'destroy', 'set_position', 'set_size', 'hide']) {
      assert.deepEqual(await invoke(`plugin:window|${operation}`, { x: 1, y: 1 }), {
        ok: false,
        error: `window.${operation} not allowed on window "main"`,
      });
    }
    assert.deepEqual(await invoke('plugin:process|exit', { code: 0 }), {
      ok: false,
      error: 'process.exit not allowed on window "main"',
    });
    assert.equal(app.child.exitCode, null, 'the app keeps running');
    assert.equal(await app.session.title(), 'Banterly');
  });

  it('refuses to open addresses outside the opener scope', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'banterly-desktop://x']) {
      const result = await invoke('plugin:opener|open_url', { url });
      assert.deepEqual(result, {
        ok: false,
        error: 'opener.open_url refused: `url` is outside the allowed scope',
      });
    }
  });

  it('resolves the application folders and does path arithmetic', async () => {
    const data = await invoke('plugin:path|resolve_directory', { directory: 'app_data' });
    assert.deepEqual(data, { ok: true, value: `${app.home}/.local/share/${SERVICE}` });
    assert.deepEqual(await invoke('plugin:path|join', { paths: ['/a', 'b/../c', 'd.txt'] }), {
      ok: true,
      value: '/a/c/d.txt',
    });
    assert.deepEqual(await invoke('plugin:menu|new'), {
      ok: false,
      error:
        'menu.new is not available: the window has no menu bar the page can change on this platform',
    });
  });

  // Runs last: it takes the window away from the built-in page and back.
  it('gives a page that is not the built-in content neither commands nor services', async () => {
    const { session } = app;
    await session.navigate('data:text/html,<title>elsewhere</title>');
    await session.waitFor(async () => (await session.title()) === 'elsewhere', {
      message: 'the other page',
    });
    const hasMarker = await session.execute('return window.__HEARTHKIT__ !== undefined');
    assert.equal(hasMarker, true, 'the shell marks every page');
    assert.deepEqual(await invoke('secret_get', { key: 'x' }), {
      ok: false,
      error: 'command secret_get not allowed on remote content',
    });
    assert.deepEqual(await invoke('plugin:window|title'), {
      ok: false,
      error: 'window.title not allowed on window "main"',
    });
    await session.navigate('hearthkit://localhost/index.html');
    await session.waitFor(async () => (await session.title()) === 'Banterly', {
      message: 'the built-in page',
    });
    assert.deepEqual(await invoke('plugin:window|title'), { ok: true, value: 'Banterly' });
  });
});
