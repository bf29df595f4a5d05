// Message search and the notifications inbox in the desktop app against the local backend: words
// and filters find what the searcher may read, with highlights, and never a private channel's
// message; a mention in another space shows in the inbox, opens there, and "Mark all as read"
// clears the bell in both windows of that person.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { enterKey, openAppAs, openChannel } from '../lib/messages.mjs';
import { chat, createSpace, createUser, joinSpace } from '../lib/people.mjs';
import { clickButton } from '../lib/ui.mjs';

const searchLabel = 'Search messages, channels and people';
let server;
const apps = [];
let ann;
let cara;
let engines;
let mill;
const ids = {};

async function post(user, channelId, body, extra = {}) {
  const { message } = await chat(user, 'POST', `/channels/${channelId}/messages`, {
    body,
    clientId: randomUUID(),
    mentionUserIds: [],
    attachmentIds: [],
    ...extra,
  });
  return message;
}

async function general(user, space) {
  const { channels } = await chat(user, 'GET', `/spaces/${space.id}/channels`);
  return channels.find((c) => c.name === 'general');
}

/** Types into the top-bar box, replacing what it holds. */
async function search(session, text) {
  const box = await session.waitForElement(`input[aria-label="${searchLabel}"]`);
  await session.execute(`const box = document.querySelector('input[aria-label="${searchLabel}"]'); box.focus(); box.select();`);
  await session.type(box, text + enterKey);
}

/** The texts of the search screen's hits, once the list shows and `ready` holds for them. */
async function hitTexts(session, ready, message) {
  try {
    return await waitForHits(session, ready, message);
  } catch (error) {
    const seen = await session.execute('return location.hash + " | " + document.body.innerText');
    throw new Error(`${error.message}; the window showed: ${seen}`);
  }
}

function waitForHits(session, ready, message) {
  return session.waitFor(
    async () => {
      const texts = await session.execute(
        `const list = document.querySelector('ul[aria-label="Messages found"]');
         return list ? [...list.querySelectorAll('li')].map((li) => li.innerText) : null;`,
      );
      return texts && ready(texts) ? texts : null;
    },
    { message, timeout: 15000 },
  );
}

function bellLabel(session) {
  return session.execute(
    `return document.querySelector('a[title="Notifications"]')?.getAttribute('aria-label') ?? null`,
  );
}

before(async () => {
  server = await startBackend();
  ann = await createUser({ fullName: 'Ann Lee' });
  cara = await createUser({ fullName: 'Cara Diaz' });
  engines = await createSpace(ann, 'Engines');
  mill = await createSpace(ann, 'Mill');
  await joinSpace(cara, engines);
  await joinSpace(cara, mill);
  const g = await general(ann, engines);
  ids.general = g.id;
  ids.millGeneral = (await general(ann, mill)).id;
  const { channel } = await chat(ann, 'POST', `/spaces/${engines.id}/channels`, {
    hubId: g.hub_id,
    name: 'vault',
    isPrivate: true,
  });
  ids.vault = channel.id;
  // A channel of the other space that no window of Cara's ever shows, so none reads its mentions.
  const { channel: ops } = await chat(ann, 'POST', `/spaces/${mill.id}/channels`, {
    hubId: (await general(ann, mill)).hub_id,
    name: 'ops',
    isPrivate: false,
  });
  ids.ops = ops.id;
  await chat(ann, 'POST', `/channels/${ops.id}/members`, { userId: cara.id });
  await post(ann, ids.general, 'The quarterly budget draft is ready');
  await post(cara, ids.general, 'My budget questions follow');
  const root = await post(ann, ids.general, 'Thread about travel');
  ids.root = root.id;
  await post(ann, ids.general, 'A reply on the budget for travel', { parentId: root.id });
  await post(ann, ids.vault, 'The secret budget figures');
});
after(async () => {
  for (const app of apps) await app.close();
  await server?.stop();
});

describe('search and the inbox in the desktop app', () => {
  let first;
  let second;
  before(async () => {
    first = await openAppAs(cara);
    apps.push(first);
    second = await openAppAs(cara);
    apps.push(second);
    await openChannel(first.session, engines.id, ids.general);
    await openChannel(second.session, engines.id, ids.general);
  });

  it('finds messages by words and filters with highlights, never in a channel the searcher cannot read', async () => {
    const { session } = first;
    await screenshotOnFailure(first, 'search-words-filters', async () => {
      await search(session, 'budget');
      const all = await hitTexts(session, (t) => t.length === 3, 'three hits for "budget"');
      assert.ok(all.every((t) => !t.includes('secret')), 'the private channel stays hidden');
      const marks = await session.execute(
        `return [...document.querySelectorAll('ul[aria-label="Messages found"] mark')].map((m) => m.textContent)`,
      );
      assert.ok(marks.length >= 3 && marks.every((m) => m.toLowerCase() === 'budget'));
      first.screenshot('search-results');

      await search(session, 'budget from:me');
      const mine = await hitTexts(session, (t) => t.length === 1, 'one hit of mine');
      assert.match(mine[0], /Cara Diaz/);

      await search(session, 'budget in:#general from:ann before:2000-01-01');
      await session.waitFor(
        () => session.execute('return document.body.innerText.includes(\'No messages match "budget in:#general from:ann before:2000-01-01"\')'),
        { message: 'the empty result', timeout: 15000 },
      );

      await search(session, 'budget in:vault');
      await session.waitFor(
        () => session.execute('return document.body.innerText.includes(\'Couldn\\\'t find a single conversation called "vault".\')'),
        { message: 'the filter error', timeout: 15000 },
      );

      await search(session, 'travel');
      const travel = await hitTexts(session, (t) => t.length === 2, 'two travel hits');
      const inThread = travel.findIndex((t) => t.includes('in a thread'));
      assert.ok(inThread >= 0);
      const button = await session.execute(
        `return document.querySelectorAll('ul[aria-label="Messages found"] li button')[arguments[0]]`,
        [inThread],
      );
      await session.click(Object.values(button)[0]);
      await session.waitFor(async () => (await session.url()).includes(`#/s/${engines.id}/thread/${ids.root}`), {
        message: 'the hit opened',
        timeout: 15000,
      });
      assert.ok((await session.url()).includes(`/thread/${ids.root}`), 'the hit opened its thread');
    });
  });

  it('shows a mention from another space in the inbox, opens it there, and clears the bell in both windows', async () => {
    await screenshotOnFailure(first, 'inbox-other-space', async () => {
      await openChannel(first.session, engines.id, ids.general);
      await post(ann, ids.millGeneral, '@Cara Diaz the mill budget needs you', { mentionUserIds: [cara.id] });
      for (const { session } of [first, second]) {
        await session.waitFor(async () => (await bellLabel(session)) === 'Notifications, 1 unread', {
          message: 'the bell to count the mention',
          timeout: 15000,
        });
      }
      await clickButton(first.session, 'Notifications, 1 unread');
      const label = 'Unread. Ann Lee mentioned you in #general in Mill. @Cara Diaz the mill budget needs you';
      await first.session.waitFor(
        () => first.session.execute('return !!document.querySelector(`button[aria-label="${arguments[0]}"]`)', [label]),
        { message: 'the inbox row', timeout: 15000 },
      );
      first.screenshot('inbox-row');
      await clickButton(first.session, label);
      await first.session.waitFor(async () => (await first.session.url()).includes(`#/s/${mill.id}/c/${ids.millGeneral}`), {
        message: 'the mention opened in its space',
      });

      // Away from any channel, so that no window reads the next mentions by showing them.
      await first.session.execute('window.location.hash = arguments[0]', [`#/s/${mill.id}/notifications`]);
      await second.session.execute('window.location.hash = arguments[0]', [`#/s/${engines.id}/you`]);
      await first.session.waitFor(async () => (await bellLabel(first.session)) === 'Notifications', {
        message: 'the opened mention to be read',
      });
      await post(ann, ids.ops, '@Cara Diaz and another one', { mentionUserIds: [cara.id] });
      await post(ann, ids.ops, '@Cara Diaz and one more', { mentionUserIds: [cara.id] });
      for (const { session } of [first, second]) {
        await session.waitFor(async () => (await bellLabel(session)) === 'Notifications, 2 unread', {
          message: 'both windows to count the new mentions',
          timeout: 15000,
        });
      }
      await clickButton(first.session, 'Mark all as read', { timeout: 15000 });
      for (const { session } of [first, second]) {
        await session.waitFor(async () => (await bellLabel(session)) === 'Notifications', {
          message: 'the bell to clear',
          timeout: 15000,
        });
        const badge = await session.execute(`return document.querySelector('a[title="Notifications"] span')?.textContent ?? null`);
        assert.equal(badge, null);
      }
      first.screenshot('inbox-all-read');
    });
  });
});
