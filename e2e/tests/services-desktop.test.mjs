// Notifications, the launcher badge and the URL opener against the real desktop components on
// the private session bus: a notification server (python3-dbusmock), `dbus-monitor`, and the
// system's default handler for a URL scheme.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { inPage, launchApp, makeHome } from '../lib/app.mjs';

const NOTIFICATIONS = 'org.freedesktop.Notifications';

function nameHasOwner(name) {
  const out = execFileSync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.NameHasOwner', name], { encoding: 'utf8' });
  return out.includes('true');
}

async function until(predicate, message) {
  for (let i = 0; i < 100; i++) {
    if (predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${message}`);
}

// Starts a process and resolves once `ready()` holds; the caller stops it.
async function startHelper(command, args, ready, message) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  await until(() => ready(output), message);
  return { child, output: () => output, stop: () => child.kill('SIGTERM') };
}

// Makes `probe.desktop` the default handler of the given schemes; it appends each URL it is
// given to `opened.txt` in the home folder.
function installProbeHandler(home, schemes) {
  const apps = path.join(home, '.local/share/applications');
  mkdirSync(apps, { recursive: true });
  const script = path.join(home, 'probe.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${path.join(home, 'opened.txt')}"\n`);
  chmodSync(script, 0o755);
  writeFileSync(path.join(apps, 'probe.desktop'),
    `[Desktop Entry]\nType=Application\nName=Probe\nExec=${script} %u\nMimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}\n`);
  const env = { ...process.env, XDG_DATA_HOME: path.join(home, '.local/share'), XDG_CONFIG_HOME: path.join(home, '.config') };
  for (const scheme of schemes) execFileSync('xdg-mime', ['default', 'probe.desktop', `x-scheme-handler/${scheme}`], { env });
  return path.join(home, 'opened.txt');
}

describe('desktop services on the session bus', () => {
  const home = makeHome();
  const log = path.join(home, 'notifications.log');
  let server;
  let monitor;
  let app;
  let opened;
  const invoke = (command, args) => inPage(app.session, (c, a) => window.__HEARTHKIT__.invoke(c, a), command, args);
  const notifyCalls = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((line) => / Notify /.test(line)) : []);

  before(async () => {
    server = await startHelper('/usr/bin/python3', ['-m', 'dbusmock', '--session', '--template', 'notification_daemon', '-l', log],
      () => nameHasOwner(NOTIFICATIONS), 'the notification server');
    monitor = await startHelper('dbus-monitor', ["interface='com.canonical.Unity.LauncherEntry'"], (out) => out.includes('NameAcquired'), 'dbus-monitor');
    opened = installProbeHandler(home, ['https', 'mailto']);
    app = await launchApp({ home });
  });
  after(async () => {
    await app?.close();
    monitor?.stop();
    server?.stop();
  });

  describe('notifications', () => {
    it('reads the permission as granted while a server answers', async () => {
      assert.deepEqual(await invoke('plugin:notification|is_permission_granted'), { ok: true, value: true });
      assert.deepEqual(await invoke('plugin:notification|permission_state'), { ok: true, value: 'granted' });
      assert.deepEqual(await invoke('plugin:notification|request_permission'), { ok: true, value: 'granted' });
    });

    it('shows a notification with its title and body', async () => {
      const shown = await invoke('plugin:notification|notify', { options: { title: '#general', body: 'You were mentioned' } });
      assert.ok(shown.ok, shown.error);
      await until(() => notifyCalls().some((line) => line.includes('"#general" "You were mentioned"')), 'the Notify call');
      assert.match(notifyCalls().at(-1), /^\S+ Notify "Banterly" 0 "" "#general" "You were mentioned"/);
    });

    it('routes the page\'s standard Notification through the same server', async () => {
      const page = await inPage(app.session, () => {
        new Notification('Banterly', { body: 'New message' });
        return Notification.permission;
      });
      assert.deepEqual(page, { ok: true, value: 'granted' });
      await until(() => notifyCalls().some((line) => line.includes('"Banterly" "New message"')), 'the page notification');
    });

    it('refuses a notification without a title', async () => {
      assert.deepEqual(await invoke('plugin:notification|notify', { options: { body: 'x' } }),
        { ok: false, error: 'a notification needs a `title` text' });
    });
  });

  describe('launcher badge', () => {
    const updates = () => monitor.output().split('\nsignal ').filter((block) => block.includes('member=Update'));

    it('sets the count and clears it with none', async () => {
      assert.deepEqual(await invoke('plugin:window|set_badge_count', { value: 7 }), { ok: true, value: null });
      assert.deepEqual(await invoke('plugin:window|set_badge_count', { value: null }), { ok: true, value: null });
      await until(() => updates().length >= 2, 'two launcher updates');
      const [set, cleared] = updates().slice(-2);
      for (const block of [set, cleared]) assert.match(block, /string "application:\/\/co\.lumenfold\.banterly\.desktop"/);
      assert.match(set, /"count"\s+variant\s+int64 7/);
      assert.match(set, /"count-visible"\s+variant\s+boolean true/);
      assert.match(cleared, /"count-visible"\s+variant\s+boolean false/);
    });
  });

  describe('URL opener', () => {
    it('opens http(s) and mailto addresses with the default handler', async () => {
      assert.deepEqual(await invoke('plugin:opener|open_url', { url: 'https://example.test/a?b=1' }), { ok: true, value: null });
      await until(() => existsSync(opened) && readFileSync(opened, 'utf8').includes('https://example.test/a?b=1'), 'the handler');
    });

    it('hands a clicked _blank link to the handler and leaves the page where it was', async () => {
      const before = await app.session.url();
      await inPage(app.session, () => {
        const link = Object.assign(document.createElement('a'), { href: 'mailto:team@example.test', target: '_blank', id: 'outward' });
        link.textContent = 'mail';
        document.body.append(link);
      });
      await app.session.click(await app.session.find('#outward'));
      await until(() => readFileSync(opened, 'utf8').includes('mailto:team@example.test'), 'the mailto handler');
      assert.equal(await app.session.url(), before);
    });

    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'banterly-desktop://auth/callback', 'ftp://example.test/']) {
      it(`refuses ${url.split(':')[0]} addresses outside the scope`, async () => {
        assert.deepEqual(await invoke('plugin:opener|open_url', { url }), { ok: false, error: "opener.open_url refused: `url` is outside the allowed scope" });
      });
    }
  });

  describe('without a notification server', () => {
    it('reads the permission as denied and fails to show', async () => {
      server.stop();
      await until(() => !nameHasOwner(NOTIFICATIONS), 'the server to go');
      assert.deepEqual(await invoke('plugin:notification|permission_state'), { ok: true, value: 'denied' });
      assert.deepEqual(await invoke('plugin:notification|is_permission_granted'), { ok: true, value: false });
      const shown = await invoke('plugin:notification|notify', { options: { title: 't' } });
      assert.equal(shown.ok, false);
      assert.match(shown.error, /^the notification server did not answer: /);
    });
  });
});
