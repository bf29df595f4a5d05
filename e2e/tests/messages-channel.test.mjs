// The channel screen in the desktop app with two people: the banner seen in the other window,
// the highlights and files panels, hiding, leaving and rejoining, and a scheduled message that
// goes out once, to both windows, across a restart of the backend.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { coverWindow } from '../lib/app.mjs';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import {
  openAppAs,
  openChannel,
  postMessages,
  rowsWithText,
  sendMessage,
  twoPeopleInASpace,
  typeInComposer,
  waitForRows,
} from '../lib/messages.mjs';
import { backend, chat } from '../lib/people.mjs';
import { clickButton, waitForText } from '../lib/ui.mjs';

let server;
let dataDir;
let people;
const apps = [];

/** The text of the element labelled `label` (a panel, the banner), or null when absent. */
function labelledText(session, label) {
  return session.execute(
    `return document.querySelector('aside[aria-label="' + arguments[0] + '"], section[aria-label="' + arguments[0] + '"]')?.innerText ?? null`,
    [label],
  );
}

/** Waits until the element labelled `label` shows `text`. */
function waitForLabelled(session, label, text, options = {}) {
  return session.waitFor(async () => (await labelledText(session, label))?.includes(text), {
    message: `"${text}" in "${label}"`,
    timeout: 15000,
    ...options,
  });
}

/** Presses the panel row (or other pressable element) inside `label` that shows `text`. */
async function pressInside(session, label, text) {
  const element = await session.waitFor(
    () =>
      session.execute(
        `return [...document.querySelectorAll('aside[aria-label="' + arguments[0] + '"] [role=button]')]
           .find((el) => el.innerText.includes(arguments[1])) ?? null`,
        [label, text],
      ),
    { message: `a row showing "${text}"`, timeout: 15000 },
  );
  await session.click(Object.values(element)[0]);
}

/** Opens a side panel by its header button unless it is open already (the choice stays across channels). */
async function openPanel(session, name) {
  const open = await session.execute(
    `return document.querySelector('button[aria-label="' + arguments[0] + '"]')?.getAttribute('aria-pressed') === 'true'`,
    [name],
  );
  if (!open) await clickButton(session, name);
  // No wait for the member list: the settings come with it, so a click aimed at them as soon as
  // they show lands where they stay.
}

/** Whether a timeline row showing `text` lies inside the window. */
function rowInView(session, text) {
  return session.execute(
    `const row = [...document.querySelectorAll('article')].find((a) =>
       [...a.querySelectorAll('p')].some((p) => p.textContent === arguments[0]));
     if (!row) return false;
     const box = row.getBoundingClientRect();
     return box.bottom > 0 && box.top < window.innerHeight && box.height > 0;`,
    [text],
  );
}

/** Uploads a small text file to `channelId` as `user` and resolves to its attachment id. */
async function uploadText(user, channelId, filename, text) {
  const form = new FormData();
  form.append('filename', filename);
  form.append('contentType', 'text/plain');
  form.append('file', new Blob([text], { type: 'text/plain' }), filename);
  const response = await fetch(`${backend.url}/functions/v1/chat/channels/${channelId}/attachments`, {
    method: 'POST',
    headers: { apikey: backend.key, Authorization: `Bearer ${user.accessToken}` },
    body: form,
  });
  assert.equal(response.status, 200, await response.clone().text());
  return (await response.json()).attachment.id;
}

before(async () => {
  // A data folder of the test's own, so that restarting the backend keeps everything.
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-channel-'));
  server = await startBackend({ dataDir });
  people = await twoPeopleInASpace();
});
after(async () => {
  for (const app of apps) await app.close();
  await server?.stop();
  await rm(dataDir, { recursive: true, force: true });
});

describe('the channel screen with two people', () => {
  let ana;
  let bo;
  before(async () => {
    ana = await openAppAs(people.ana);
    apps.push(ana);
    bo = await openAppAs(people.bo);
    apps.push(bo);
    await openChannel(ana.session, people.space.id, people.general.id);
    await openChannel(bo.session, people.space.id, people.general.id);
  });

  it("shows a banner set in one window in the other person's window", async () => {
    await screenshotOnFailure(bo, 'channel-banner', async () => {
      await sendMessage(ana.session, '!! Launch at noon');
      await waitForLabelled(bo.session, 'Channel banner', 'Launch at noon');
      assert.match(await labelledText(bo.session, 'Channel banner'), /Ana Lima · set just now/);
      await waitForLabelled(ana.session, 'Channel banner', 'Launch at noon');
    });
  });

  it('finds a highlighted message in the Highlights panel and jumps to it', async () => {
    await screenshotOnFailure(bo, 'channel-highlights', async () => {
      await chat(people.ana, 'POST', `/channels/${people.general.id}/messages`, {
        body: '! Remember the demo',
        clientId: crypto.randomUUID(),
        mentionUserIds: [],
        attachmentIds: [],
      });
      // Enough newer messages to push the highlight out of view.
      await postMessages(people.ana, people.general.id, 40, (i) => `filler ${i}`);
      await waitForRows(bo.session, 'filler 39', 1);
      await clickButton(bo.session, 'Highlights');
      await waitForLabelled(bo.session, 'Highlights', 'Remember the demo');
      await pressInside(bo.session, 'Highlights', 'Remember the demo');
      await bo.session.waitFor(() => rowInView(bo.session, 'Remember the demo'), {
        message: 'the highlighted message in view',
        timeout: 15000,
      });
      // The panel stays open beside the timeline.
      assert.ok(await labelledText(bo.session, 'Highlights'));
    });
  });

  it('lists a shared file in the Files panel with its name, size and type', async () => {
    await screenshotOnFailure(bo, 'channel-files', async () => {
      const id = await uploadText(people.ana, people.general.id, 'plan.txt', 'step one\nstep two\n');
      await chat(people.ana, 'POST', `/channels/${people.general.id}/messages`, {
        body: 'Here is the plan',
        clientId: crypto.randomUUID(),
        mentionUserIds: [],
        attachmentIds: [id],
      });
      await clickButton(bo.session, 'Files');
      await waitForLabelled(bo.session, 'Files', 'plan.txt');
      const text = await labelledText(bo.session, 'Files');
      assert.match(text, /Here is the plan/);
      assert.match(text, /18 B/);
      assert.match(text, /text\/plain/);
      await clickButton(bo.session, 'Close files');
    });
  });

  it('hides a channel from the list, leaves it and joins it again', async () => {
    await screenshotOnFailure(bo, 'channel-hide-leave', async () => {
      const { channel } = await chat(people.ana, 'POST', `/spaces/${people.space.id}/channels`, {
        hubId: people.general.hub_id,
        name: 'side-room',
        isPrivate: false,
      });
      await chat(people.ana, 'POST', `/channels/${channel.id}/members`, { userId: people.bo.id });
      const inSidebar = () =>
        bo.session.execute(
          `return !!document.querySelector('aside a[data-channel-id="' + arguments[0] + '"]')`,
          [channel.id],
        );
      await bo.session.waitFor(inSidebar, { message: 'side-room in the sidebar', timeout: 15000 });
      await openChannel(bo.session, people.space.id, channel.id);
      await openPanel(bo.session, 'Details');
      await waitForText(bo.session, 'Hide from my list');
      await clickButton(bo.session, 'Hide from my list');
      await bo.session.waitFor(async () => !(await inSidebar()), { message: 'side-room hidden' });
      await bo.session.waitFor(
        async () =>
          (await chat(people.bo, 'GET', `/spaces/${people.space.id}/channels`)).channels.find(
            (c) => c.id === channel.id,
          ).hidden === true,
        { message: 'the hidden setting stored', timeout: 15000 },
      );

      await clickButton(bo.session, 'Leave channel');
      await waitForText(bo.session, 'You can join again at any time.');
      await clickButton(bo.session, 'Leave');
      // Leaving goes to the space's start, which then opens #general: wait for that second step,
      // or it could replace the address set below.
      await bo.session.waitFor(
        async () => (await bo.session.url()).includes(`/c/${people.general.id}`),
        { message: 'the space start after leaving', timeout: 15000 },
      );
      const left = await chat(people.bo, 'GET', `/spaces/${people.space.id}/channels`);
      assert.equal(left.channels.find((c) => c.id === channel.id)?.is_member ?? false, false);

      await openChannel(bo.session, people.space.id, channel.id);
      await openPanel(bo.session, 'Details');
      // The panel first shows the member list kept from when Bo was in (two people), then the
      // fresh one (Ana alone), which moves the button up a row: click once it has settled.
      await waitForText(bo.session, 'In this conversation (1)');
      await clickButton(bo.session, 'Join channel');
      await waitForText(bo.session, 'Leave channel');
      const joined = await chat(people.bo, 'GET', `/spaces/${people.space.id}/channels`);
      assert.equal(joined.channels.find((c) => c.id === channel.id).is_member, true);
      await clickButton(bo.session, 'Close details');
      await openChannel(bo.session, people.space.id, people.general.id);
    });
  });

  it('raises no desktop notification for a muted channel', async () => {
    const log = path.join(dataDir, 'notifications.log');
    const env = { ...process.env, ...bo.busEnv };
    const notifier = spawn(
      '/usr/bin/python3',
      ['-m', 'dbusmock', '--session', '--template', 'notification_daemon', '-l', log],
      { env, stdio: 'ignore' },
    );
    const cover = coverWindow();
    try {
      await screenshotOnFailure(bo, 'channel-mute', async () => {
        const { channel } = await chat(people.ana, 'POST', `/spaces/${people.space.id}/channels`, {
          hubId: people.general.hub_id,
          name: 'quiet-room',
          isPrivate: false,
        });
        await chat(people.ana, 'POST', `/channels/${channel.id}/members`, { userId: people.bo.id });
        await bo.session.waitFor(
          () =>
            bo.session.execute(
              `return !!document.querySelector('aside a[data-channel-id="' + arguments[0] + '"]')`,
              [channel.id],
            ),
          { message: 'quiet-room in the sidebar', timeout: 15000 },
        );
        await openChannel(bo.session, people.space.id, channel.id);
        await openPanel(bo.session, 'Details');
        await clickButton(bo.session, 'Mute');
        await bo.session.waitFor(
          async () =>
            (await chat(people.bo, 'GET', `/spaces/${people.space.id}/channels`)).channels.find(
              (c) => c.id === channel.id,
            ).notify_level === 'none',
          { message: 'the muted level stored', timeout: 15000 },
        );
        await clickButton(bo.session, 'Close details');
        await openChannel(bo.session, people.space.id, people.general.id);
        // Another window in front, so that a message would notify.
        await bo.session.waitFor(() => cover.raise(), { message: 'another window in front' });
        await bo.session.waitFor(
          async () => (await bo.session.execute('return document.hasFocus()')) === false,
          { message: 'the page to lose the focus' },
        );
        const send = (channelId, body) =>
          chat(people.ana, 'POST', `/channels/${channelId}/messages`, {
            body,
            clientId: crypto.randomUUID(),
            mentionUserIds: [people.bo.id],
            attachmentIds: [],
          });
        await send(channel.id, '@Bo Chen quiet please');
        await send(people.general.id, '@Bo Chen loud and clear');
        const calls = () =>
          existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((l) => / Notify /.test(l)) : [];
        await bo.session.waitFor(() => calls().some((l) => l.includes('"general"')), {
          message: 'the notification of the unmuted channel',
          timeout: 20000,
        });
        assert.equal(calls().filter((l) => l.includes('quiet-room')).length, 0, calls().join('\n'));
      });
    } finally {
      cover.close();
      notifier.kill('SIGTERM');
    }
  });

  it('delivers a scheduled message once to both windows, also across a backend restart', async () => {
    await screenshotOnFailure(ana, 'channel-scheduled', async () => {
      await typeInComposer(ana.session, 'See you all tomorrow');
      await clickButton(ana.session, 'Schedule message');
      await clickButton(ana.session, 'Custom time…');
      // The first slot offered is at most half an hour (and at least a minute) ahead.
      const slot = await ana.session.waitFor(
        () =>
          ana.session.execute(
            `return document.querySelector('[role=dialog] [aria-label="Time"] button') ?? null`,
          ),
        { message: 'a time slot' },
      );
      await ana.session.click(Object.values(slot)[0]);
      const confirm = await ana.session.execute(
        `return [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.startsWith('Schedule for ')) ?? null`,
      );
      await ana.session.click(Object.values(confirm)[0]);
      await ana.session.waitFor(
        () =>
          ana.session.execute(
            `return !!document.querySelector('button[aria-label^="1 scheduled message · next "]')`,
          ),
        { message: 'the scheduled bar', timeout: 15000 },
      );
      // The bar shows the entry before the service has stored it: wait for the stored one.
      const scheduled = await ana.session.waitFor(
        async () => {
          const answer = await chat(people.ana, 'GET', `/channels/${people.general.id}/scheduled`);
          return answer.scheduled.length > 0 ? answer.scheduled : null;
        },
        { message: 'the stored schedule', timeout: 15000 },
      );
      assert.equal(scheduled.length, 1);
      assert.equal(scheduled[0].body, 'See you all tomorrow');

      // The backend restarts with its scheduler's clock an hour ahead: the message is due at once.
      await server.stop();
      server = await startBackend({ dataDir, args: ['--scheduler-ahead', '3600'] });
      await waitForRows(bo.session, 'See you all tomorrow', 1, { timeout: 45000 });
      await waitForRows(ana.session, 'See you all tomorrow', 1, { timeout: 45000 });
      await new Promise((resolve) => setTimeout(resolve, 1500));
      assert.equal(await rowsWithText(bo.session, 'See you all tomorrow'), 1);
      assert.equal(await rowsWithText(ana.session, 'See you all tomorrow'), 1);
      const stored = await chat(people.ana, 'GET', `/channels/${people.general.id}/scheduled`);
      assert.equal(stored.scheduled.length, 0);
      // A second restart sends nothing again.
      await server.stop();
      server = await startBackend({ dataDir, args: ['--scheduler-ahead', '3600'] });
      await new Promise((resolve) => setTimeout(resolve, 3000));
      const query = new URLSearchParams({ select: 'id,body', channel_id: `eq.${people.general.id}`, limit: '500' });
      const response = await fetch(`${backend.url}/rest/v1/message?${query}`, {
        headers: { apikey: backend.key, Authorization: `Bearer ${people.ana.accessToken}` },
      });
      const rows = await response.json();
      assert.equal(rows.filter((m) => m.body === 'See you all tomorrow').length, 1);
    });
  });
});
