// The composer in the desktop app against the local backend: mention suggestions and the dialog
// for people outside a private channel, rich HTML pasted in, a GIF from the picker, and messages
// sent as a highlight and as a banner.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import {
  composerText,
  enterKey,
  openAppAs,
  openChannel,
  sendMessage,
  twoPeopleInASpace,
  typeInComposer,
  waitForRows,
} from '../lib/messages.mjs';
import { backend, chat } from '../lib/people.mjs';
import { clickButton, waitForText } from '../lib/ui.mjs';

let server;
let people;
let secret;
let app;

before(async () => {
  server = await startBackend();
  people = await twoPeopleInASpace();
  // A private channel of Ana's that Bo is not in, made before the app loads the space.
  const { hubs } = await chat(people.ana, 'GET', `/spaces/${people.space.id}/hubs`);
  ({ channel: secret } = await chat(people.ana, 'POST', `/spaces/${people.space.id}/channels`, {
    hubId: hubs[0]?.id ?? null,
    name: 'secret-plans',
    isPrivate: true,
  }));
  app = await openAppAs(people.ana);
});
after(async () => {
  await app?.close();
  await server?.stop();
});

/** The newest stored message of a channel, as the table read gives it to Ana. */
async function lastMessage(channelId) {
  const query = new URLSearchParams({
    select: 'id,body,emphasis',
    channel_id: `eq.${channelId}`,
    order: 'created_at.desc',
    limit: '1',
  });
  const response = await fetch(`${backend.url}/rest/v1/message?${query}`, {
    headers: { apikey: backend.key, Authorization: `Bearer ${people.ana.accessToken}` },
  });
  return (await response.json())[0];
}

describe('the composer', () => {
  it('suggests people to mention and inserts the picked name', async () => {
    await screenshotOnFailure(app, 'messages-composer-mention', async () => {
      await openChannel(app.session, people.space.id, people.general.id);
      await typeInComposer(app.session, 'hi @bo');
      await app.session.waitForElement('[role="listbox"][aria-label="People you can mention"]');
      await app.session.waitForElement('[role="option"][aria-label="Mention Bo Chen"]');
      await typeInComposer(app.session, enterKey);
      assert.equal(await composerText(app.session), 'hi @Bo Chen ');
      await typeInComposer(app.session, enterKey);
      await waitForRows(app.session, 'hi @Bo Chen', 1);
    });
  });

  it('asks before mentioning someone outside a private channel', async () => {
    await screenshotOnFailure(app, 'messages-composer-private', async () => {
      await openChannel(app.session, people.space.id, secret.id);
      await typeInComposer(app.session, 'ping @Bo');
      await app.session.waitForElement('[role="option"][aria-label="Mention Bo Chen"]');
      await typeInComposer(app.session, enterKey + enterKey);
      await waitForText(app.session, 'Add Bo Chen to #secret-plans?');
      await waitForText(
        app.session,
        "They'll be able to read everything in this private channel, including earlier messages.",
      );
      await clickButton(app.session, 'Send without adding');
      await waitForRows(app.session, 'ping @Bo Chen', 1);
    });
  });

  it('turns pasted rich HTML into message text', async () => {
    await screenshotOnFailure(app, 'messages-composer-paste', async () => {
      await openChannel(app.session, people.space.id, people.general.id);
      await app.session.execute(`
        const field = document.querySelector('textarea[aria-label^="Message "]');
        field.focus();
        const data = new DataTransfer();
        data.setData('text/html', arguments[0]);
        data.setData('text/plain', 'Plan: ship it');
        field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
        ['<meta charset="utf-8"><p>Plan: <b>ship it</b></p><ul><li>tests</li><li>docs</li></ul>'],
      );
      await app.session.waitFor(async () => (await composerText(app.session)) === 'Plan: **ship it**\n\n- tests\n- docs', {
        message: 'the converted paste',
      });
      await waitForText(app.session, 'Preview');
      await typeInComposer(app.session, enterKey);
      await app.session.waitFor(async () => (await lastMessage(people.general.id))?.body === 'Plan: **ship it**\n\n- tests\n- docs', {
        message: 'the pasted message to be stored',
      });
    });
  });

  it('sends a GIF from the picker and shows it as a GIF', async () => {
    await screenshotOnFailure(app, 'messages-composer-gif', async () => {
      await openChannel(app.session, people.space.id, people.general.id);
      await clickButton(app.session, 'Add a GIF');
      await waitForText(app.session, 'Powered by GIPHY');
      const tile = await app.session.waitForElement('[role="dialog"] button[aria-label] img');
      await app.session.click(tile);
      const text = await composerText(app.session);
      assert.match(text, /^http:\/\/127\.0\.0\.1:54321\/gifs\/v1\/media\/[\w-]+\.gif\n$/);
      await typeInComposer(app.session, enterKey);
      await app.session.waitFor(
        () =>
          app.session.execute(
            `return [...document.querySelectorAll('article img')].some((img) => img.src === arguments[0])`,
            [text.trim()],
          ),
        { message: 'the GIF in the timeline', timeout: 15000 },
      );
    });
  });

  it('sends a highlight and a banner, tagged in the timeline', async () => {
    await screenshotOnFailure(app, 'messages-composer-emphasis', async () => {
      await openChannel(app.session, people.space.id, people.general.id);
      await typeInComposer(app.session, '! Release is out');
      await waitForText(app.session, 'Sends as a highlight.');
      await typeInComposer(app.session, enterKey);
      await sendMessage(app.session, '!! Standup moves to 10');
      await app.session.waitFor(
        () =>
          app.session.execute(`
            const tags = [...document.querySelectorAll('article[data-emphasis]')].map((row) => row.dataset.emphasis);
            return tags.includes('highlight') && tags.includes('banner');`),
        { message: 'a highlighted and a banner row', timeout: 15000 },
      );
      assert.equal((await lastMessage(people.general.id)).emphasis, 'banner');
      await waitForText(app.session, 'Highlight');
      await waitForText(app.session, 'Banner');
    });
  });
});
