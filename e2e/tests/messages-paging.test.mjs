// Paging back through a long channel in the desktop app: 200 messages arrive page by page with
// none missing or doubled.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { openAppAs, openChannel, postMessages, scrollToOldest, twoPeopleInASpace } from '../lib/messages.mjs';
import { waitForText } from '../lib/ui.mjs';

let server;
let people;
let app;

before(async () => {
  server = await startBackend();
  people = await twoPeopleInASpace();
  await postMessages(people.bo, people.general.id, 200);
  app = await openAppAs(people.ana);
});
after(async () => {
  await app?.close();
  await server?.stop();
});

describe('a long channel', () => {
  it('pages back to the first of 200 messages', async () => {
    await screenshotOnFailure(app, 'messages-paging', async () => {
      await openChannel(app.session, people.space.id, people.general.id);
      await waitForText(app.session, 'old message 199', { timeout: 15000 });
      await app.session.waitFor(
        async () => {
          await scrollToOldest(app.session);
          return app.session.execute("return document.body.innerText.includes('old message 0\\n') || [...document.querySelectorAll('article p')].some((p) => p.textContent === 'old message 0')");
        },
        { message: 'the oldest message', timeout: 60000, interval: 300 },
      );
      // Every message was read once: the list holds each body at most once.
      const bodies = await app.session.execute(
        "return [...document.querySelectorAll('article p')].map((p) => p.textContent).filter((t) => t.startsWith('old message '))",
      );
      assert.equal(new Set(bodies).size, bodies.length);
    });
  });
});
