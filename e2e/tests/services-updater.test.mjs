// The updater against a release feed served here on loopback, with archives signed by the real
// `minisign`: version comparison, the feed's exact errors, refused signatures and downloads,
// and an accepted update installed over a copy of the app and started by the restart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, copyFileSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { appBinary, inPage, launchApp, makeHome } from '../lib/app.mjs';

const RUNNING = '2026.1116.2147';
const digest = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');

// A minisign key pair in `dir`; returns its files and the public key as the settings carry it.
function makeKey(dir, name) {
  const pub = path.join(dir, `${name}.pub`);
  const key = path.join(dir, `${name}.key`);
  execFileSync('minisign', ['-G', '-W', '-p', pub, '-s', key], { stdio: 'ignore' });
  return { key, setting: readFileSync(pub).toString('base64') };
}

// Gzips an executable and signs the archive; `legacy` makes minisign's non-prehashed form.
function signedArchive(dir, name, executable, key, { legacy = false } = {}) {
  const archive = path.join(dir, `${name}.gz`);
  execFileSync('sh', ['-c', 'gzip -9 -n -c "$1" > "$2"', 'sh', executable, archive]);
  execFileSync('minisign', ['-S', ...(legacy ? ['-l'] : []), '-s', key.key, '-m', archive, '-t', name], {
    stdio: 'ignore',
  });
  return { bytes: readFileSync(archive), signature: readFileSync(`${archive}.minisig`).toString('base64') };
}

describe('updater', () => {
  const home = makeHome();
  const installed = path.join(home, 'banterly-desktop');
  const routes = new Map();
  let server;
  let base;
  let app;
  let ours;
  let theirs;

  const feed = (body) => routes.set('/desktop/linux-x86_64/latest.json', (res) => res.end(typeof body === 'string' ? body : JSON.stringify(body)));
  const serveArchive = (name, archive) => routes.set(`/${name}.gz`, (res) => res.end(archive.bytes));
  const release = (version, name, archive, extra = {}) => ({
    version,
    notes: `Notes of ${version}`,
    pub_date: '2026-11-17T09:00:00Z',
    platforms: { 'darwin-aarch64': { url: 'https://elsewhere.example/x', signature: 'x' }, 'linux-x86_64': { url: `${base}/${name}.gz`, signature: archive.signature } },
    ...extra,
  });
  const invoke = (command, args) => inPage(app.session, (c, a) => window.__HEARTHKIT__.invoke(c, a), command, args);

  before(async () => {
    copyFileSync(appBinary, installed);
    chmodSync(installed, 0o755);
    ours = makeKey(home, 'ours');
    theirs = makeKey(home, 'theirs');
    server = createServer((req, res) => {
      const route = routes.get(req.url);
      if (!route) return res.writeHead(404).end();
      route(res);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
    app = await launchApp({
      home,
      binary: installed,
      env: {
        HEARTHKIT_TEST_UPDATE_ENDPOINT: `${base}/desktop/{{target}}-{{arch}}/latest.json`,
        HEARTHKIT_TEST_UPDATE_PUBKEY: ours.setting,
      },
    });
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it('reports no update for the running version, even with a leading "v"', async () => {
    feed({ version: `v${RUNNING}`, url: `${base}/none.gz`, signature: 'x' });
    assert.deepEqual(await invoke('plugin:updater|check'), { ok: true, value: null });
  });

  it('offers a higher patch with its notes and date', async () => {
    const archive = signedArchive(home, 'patch', '/usr/bin/true', ours);
    feed(release('2026.1116.2148', 'patch', archive));
    const { ok, value } = await invoke('plugin:updater|check');
    assert.ok(ok);
    assert.equal(value.version, '2026.1116.2148');
    assert.equal(value.currentVersion, RUNNING);
    assert.equal(value.body, 'Notes of 2026.1116.2148');
    assert.equal(value.date, '2026-11-17T09:00:00Z');
  });

  const broken = [
    ['a feed that is not JSON', '<html>503</html>', 'the updater response is not a JSON object'],
    ['a missing "url"', { version: '2027.0.0', signature: 'x' }, 'the `url` field was not set on the updater response'],
    ['a missing "signature"', { version: '2027.0.0', url: 'https://x.example/a.gz' }, 'the `signature` field was not set on the updater response'],
    ['no entry for this platform', { version: '2027.0.0', platforms: { 'darwin-aarch64': { url: 'u', signature: 's' } } },
      'the platform `linux-x86_64` was not found on the response `platforms` object'],
  ];
  for (const [name, body, message] of broken) {
    it(`refuses ${name} with its exact error`, async () => {
      feed(body);
      assert.deepEqual(await invoke('plugin:updater|check'), { ok: false, error: message });
    });
  }

  // Checks, then downloads and installs; resolves to the page's answer.
  async function checkAndInstall() {
    const update = await invoke('plugin:updater|check');
    assert.ok(update.ok && update.value, JSON.stringify(update));
    return invoke('plugin:updater|download_and_install', { rid: update.value.rid });
  }

  it('refuses an archive signed with another key and leaves the installed app as it was', async () => {
    const before = digest(installed);
    const archive = signedArchive(home, 'foreign', '/usr/bin/true', theirs);
    serveArchive('foreign', archive);
    feed(release('2026.1116.2149', 'foreign', archive));
    const result = await checkAndInstall();
    assert.equal(result.ok, false);
    assert.match(result.error, /signature was refused: the signature was made with another key/);
    assert.equal(digest(installed), before);
    assert.equal(statSync(installed).mode & 0o777, 0o755);
    assert.equal(app.child.exitCode, null, 'the running app keeps working');
    assert.equal(await app.session.title(), 'Banterly');
  });

  it('refuses a download cut short', async () => {
    const before = digest(installed);
    const archive = signedArchive(home, 'cut', '/usr/bin/true', ours);
    routes.set('/cut.gz', (res) => {
      res.writeHead(200, { 'content-length': archive.bytes.length });
      res.write(archive.bytes.subarray(0, archive.bytes.length >> 1));
      res.socket.destroy();
    });
    feed(release('2026.1116.2150', 'cut', archive));
    const result = await checkAndInstall();
    assert.equal(result.ok, false);
    assert.match(result.error, /^the update download failed: /);
    assert.equal(digest(installed), before);
  });

  it('installs a signed update with progress, and the restart starts it', async () => {
    // /usr/bin/env stands in for the new release: started by the restart it prints the
    // environment the app passed on, which proves which executable ran.
    const archive = signedArchive(home, 'good', '/usr/bin/env', ours, { legacy: true });
    serveArchive('good', archive);
    feed(release('2026.1117.0', 'good', archive));
    const update = await invoke('plugin:updater|check');
    const progress = await inPage(app.session, async (rid) => {
      const events = [];
      const stop = await window.__HEARTHKIT__.listen('updater://download-progress', ({ payload }) => events.push(payload.event));
      await window.__HEARTHKIT__.invoke('plugin:updater|download_and_install', { rid });
      stop();
      return events;
    }, update.value.rid);
    assert.ok(progress.ok, progress.error);
    assert.equal(progress.value[0], 'Started');
    assert.equal(progress.value.at(-1), 'Finished');
    assert.ok(progress.value.includes('Progress'));
    assert.equal(digest(installed), digest('/usr/bin/env'));

    // The page may not get its answer: the process is replaced right after it is sent.
    await invoke('plugin:process|restart').catch(() => null);
    assert.equal(await app.exited, 0);
    assert.match(app.output(), new RegExp(`^HOME=${home}$`, 'm'));
  });
});
