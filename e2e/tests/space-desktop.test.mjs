// The space context in the desktop app with two people: live unread styling and the launcher
// badge, desktop notifications while the window is behind another, removal from the space, the
// cached sidebar after a restart, channel reordering, the account picture and account deletion.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { coverWindow, inPage, launchApp, makeHome } from '../lib/app.mjs';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { chat, createSpace, createUser, joinSpace } from '../lib/people.mjs';
import { clickButton, fillSignIn, waitForText } from '../lib/ui.mjs';

const NOTIFICATIONS = 'org.freedesktop.Notifications';
const keychainService = 'co.lumenfold.banterly';

function nameHasOwner(name) {
  const out = execFileSync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', name], { encoding: 'utf8' });
  return out.includes('true');
}

async function until(predicate, message, timeout = 15000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${message}`);
}

async function startHelper(command, args, ready, message) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  await until(() => ready(output), message);
  return { child, output: () => output, stop: () => child.kill('SIGTERM') };
}

/** Removes every session an app kept in the desktop session's keyring. */
function forgetSessions() {
  try {
    execFileSync('secret-tool', ['clear', 'service', keychainService], { stdio: 'ignore' });
  } catch {
    // Nothing matched: the state wanted.
  }
}

/** The ids of the channel items of the sidebar section headed `heading`, top to bottom. */
function sectionOrder(session, heading) {
  return session.execute(
    `const button = [...document.querySelectorAll('aside section h2 button')].find((b) => b.textContent.trim() === arguments[0]);
     const section = button?.closest('section');
     return section ? [...section.querySelectorAll('a[data-channel-id]')].map((a) => a.querySelector('[data-marquee]')?.getAttribute('data-marquee')) : null;`,
    [heading],
  );
}

/** Whether the sidebar item named `label` is drawn as needing attention. */
function itemIsUnread(session, label) {
  return session.execute(
    `const link = [...document.querySelectorAll('aside a[data-channel-id]')].find((a) => a.querySelector('[data-marquee]')?.getAttribute('data-marquee') === arguments[0]);
     return !!link && link.classList.contains('font-bold') && link.textContent.startsWith('Unread: ' + arguments[0]);`,
    [label],
  );
}

describe('a space in the desktop app with two people', () => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'banterly-space-e2e-'));
  const home = makeHome();
  const log = path.join(home, 'notifications.log');
  let server;
  let notifier;
  let monitor;
  let app;
  let ada;
  let bo;
  let space;
  const channels = {};

  before(async () => {
    forgetSessions();
    server = await startBackend({ dataDir });
    notifier = await startHelper('/usr/bin/python3', ['-m', 'dbusmock', '--session', '--template', 'notification_daemon', '-l', log],
      () => nameHasOwner(NOTIFICATIONS), 'the notification server');
    monitor = await startHelper('dbus-monitor', ["interface='com.canonical.Unity.LauncherEntry'"], (out) => out.includes('NameAcquired'), 'dbus-monitor');
    ada = await createUser({ fullName: 'Ada Lovelace' });
    bo = await createUser({ fullName: 'Bo Lindqvist' });
    space = await createSpace(ada, 'Engines');
    const { channels: list } = await chat(ada, 'GET', `/spaces/${space.id}/channels`);
    channels.general = list.find((c) => c.name === 'general').id;
    const hubId = list.find((c) => c.name === 'general').hub_id;
    for (const name of ['random', 'design', 'ops']) {
      const { channel } = await chat(ada, 'POST', `/spaces/${space.id}/channels`, { hubId, name, isPrivate: false });
      channels[name] = channel.id;
    }
    await joinSpace(bo, space);
    for (const name of ['random', 'design', 'ops']) await chat(ada, 'POST', `/channels/${channels[name]}/members`, { userId: bo.id });
    app = await launchApp({ home });
    await fillSignIn(app.session, { email: bo.email, password: bo.password });
    await clickButton(app.session, 'Sign in');
    // The spaces screen opens Bo's only space by itself, on "general".
    await until(async () => (await app.session.url()).includes(`#/s/${space.id}/c/${channels.general}`), 'the general channel');
    await until(async () => (await sectionOrder(app.session, 'General'))?.length === 4, 'the sidebar');
  });
  after(async () => {
    await app?.close();
    monitor?.stop();
    notifier?.stop();
    await server?.stop();
    forgetSessions();
  });

  it("raises the other person's unread styling and the launcher badge", async () => {
    await screenshotOnFailure(app, 'space-unread-badge', async () => {
      const before = monitor.output().length;
      await chat(ada, 'POST', `/channels/${channels.random}/messages`, { body: 'Anyone there?', clientId: 'c-1', mentionUserIds: [], attachmentIds: [] });
      await until(() => itemIsUnread(app.session, 'random'), 'random drawn as unread');
      await until(() => /"count"\s+variant\s+int64 1/.test(monitor.output().slice(before)), 'the badge count 1 on the bus');
      assert.match(monitor.output().slice(before), /"count-visible"\s+variant\s+boolean true/);
    });
  });

  it('shows a desktop notification titled with the channel label while the window is behind another', async () => {
    const cover = coverWindow();
    try {
      await screenshotOnFailure(app, 'space-notification', async () => {
        await until(() => cover.raise(), 'another window in front');
        await until(async () => (await app.session.execute('return document.hasFocus()')) === false, 'the page to lose the focus');
        await chat(ada, 'POST', `/channels/${channels.design}/messages`, { body: `@Bo look`, clientId: 'c-2', mentionUserIds: [bo.id], attachmentIds: [] });
        const calls = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((l) => / Notify /.test(l)) : []);
        await until(() => calls().some((l) => l.includes('"design" "You were mentioned"')), 'the Notify call');
      });
    } finally {
      cover.close();
    }
  });

  it('reorders by drag and by keyboard, and the order survives a reload', async () => {
    await screenshotOnFailure(app, 'space-reorder', async () => {
      const start = await sectionOrder(app.session, 'General');
      // WebKitWebDriver has no HTML drag and drop: the page gets the events a drag would send.
      await inPage(app.session, (fromLabel, toLabel) => {
        const item = (label) => [...document.querySelectorAll('aside a[data-channel-id]')].find((a) => a.querySelector('[data-marquee]')?.getAttribute('data-marquee') === label);
        const from = item(fromLabel);
        const to = item(toLabel).closest('li');
        const data = new DataTransfer();
        from.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
        const box = to.getBoundingClientRect();
        const y = box.bottom - 2;
        to.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data, clientY: y }));
        to.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data, clientY: y }));
        from.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: data }));
      }, start[0], start[2]);
      const dragged = [start[1], start[2], start[0], start[3]];
      await until(async () => JSON.stringify(await sectionOrder(app.session, 'General')) === JSON.stringify(dragged), 'the dragged order');
      const link = await app.session.execute(
        `return [...document.querySelectorAll('aside a[data-channel-id]')].find((a) => a.querySelector('[data-marquee]')?.getAttribute('data-marquee') === arguments[0])`, [dragged[3]]);
      await app.session.execute('arguments[0].focus()', [link]);
      await app.session.type(Object.values(link)[0], '\uE00A\uE013\uE000'); // Alt + ArrowUp
      const keyed = [dragged[0], dragged[1], dragged[3], dragged[2]];
      await until(async () => JSON.stringify(await sectionOrder(app.session, 'General')) === JSON.stringify(keyed), 'the keyboard order');
      await until(async () => {
        const { channels: list } = await chat(bo, 'GET', `/spaces/${space.id}/channels`);
        const byId = Object.fromEntries(list.map((c) => [c.name, c.sort_position]));
        return keyed.every((name, index) => byId[name] === index);
      }, 'the service to keep the order');
      await app.session.execute('location.reload()');
      await until(async () => JSON.stringify(await sectionOrder(app.session, 'General')) === JSON.stringify(keyed), 'the order after a reload');
    });
  });

  it('changes the account picture by a drop on the top bar', async () => {
    await screenshotOnFailure(app, 'space-picture-drop', async () => {
      await until(async () => (await sectionOrder(app.session, 'General'))?.length === 4, 'the sidebar');
      await inPage(app.session, async () => {
        const canvas = Object.assign(document.createElement('canvas'), { width: 40, height: 30 });
        const context = canvas.getContext('2d');
        context.fillStyle = '#0b5fa5';
        context.fillRect(0, 0, 40, 30);
        const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
        const data = new DataTransfer();
        data.items.add(new File([blob], 'me.png', { type: 'image/png' }));
        const target = document.querySelector('a[aria-label="Your account"]');
        target.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
        target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
      });
      await waitForText(app.session, 'Picture updated.', { timeout: 15000 });
      await until(() => app.session.execute('return !!document.querySelector(\'a[aria-label="Your account"] img\')'), 'the new picture in the top bar');
    });
  });

  it('shows "You no longer have access" as soon as the person is removed', async () => {
    await screenshotOnFailure(app, 'space-removed', async () => {
      await chat(ada, 'POST', `/spaces/${space.id}/members/${bo.id}/remove`);
      await waitForText(app.session, 'You no longer have access', { timeout: 5000 });
      await clickButton(app.session, 'Go to your spaces');
      await waitForText(app.session, 'Start a space');
    });
    // Back in, for the tests that follow.
    await joinSpace(bo, space);
    await app.session.execute(`location.hash = '#/s/${space.id}'`);
    await until(async () => (await sectionOrder(app.session, 'General'))?.length === 4, 'the sidebar again');
  });

  it('paints the sidebar from the cache after a restart before the network answers', async () => {
    await screenshotOnFailure(app, 'space-cache-restart', async () => {
      // Back in the space, Bo's own order is gone: joined channels first, then by name.
      const shown = ['general', 'design', 'ops', 'random'];
      await until(async () => JSON.stringify(await sectionOrder(app.session, 'General')) === JSON.stringify(shown), 'the fresh sidebar');
      await app.close();
      await server.stop();
      try {
        app = await launchApp({ home });
        await until(async () => JSON.stringify(await sectionOrder(app.session, 'General')) === JSON.stringify(shown), 'the cached sidebar');
        assert.equal(await app.session.execute('return !!document.querySelector(\'[aria-label="Loading channels"]\')'), false);
      } finally {
        server = await startBackend({ dataDir });
      }
    });
  });

  it('signs out after deleting the account', async () => {
    await screenshotOnFailure(app, 'space-account-delete', async () => {
      await app.session.execute(`location.hash = '#/s/${space.id}/you'`);
      // No wait for the preferences: their place is held while they load, so the buttons below
      // them never move under the pointer.
      await clickButton(app.session, 'Delete account');
      await clickButton(app.session, 'Delete my account');
      await waitForText(app.session, 'Welcome back', { timeout: 15000 });
    });
  });
});
