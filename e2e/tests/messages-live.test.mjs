// Two people talking in the desktop app against the local backend: live delivery, the realtime
// echo racing the send answer, and an offline send retried once the backend is back.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import {
  openAppAs,
  openChannel,
  rowsWithText,
  sendMessage,
  twoPeopleInASpace,
  waitForRows,
} from '../lib/messages.mjs';
import { backend } from '../lib/people.mjs';
import { clickButton, waitForText } from '../lib/ui.mjs';

let server;
let dataDir;
let people;
const apps = [];

/** How many stored messages of a channel read exactly `body`, as the table read tells `user`. */
async function storedCount(user, channelId, body) {
  const query = new URLSearchParams({ select: 'id,body', channel_id: `eq.${channelId}`, limit: '200' });
  const response = await fetch(`${backend.url}/rest/v1/message?${query}`, {
    headers: { apikey: backend.key, Authorization: `Bearer ${user.accessToken}` },
  });
  assert.equal(response.status, 200);
  return (await response.json()).filter((message) => message.body === body).length;
}

before(async () => {
  // A data folder of the test's own, so that stopping the backend keeps the messages.
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-messages-'));
  server = await startBackend({ dataDir });
  people = await twoPeopleInASpace();
});
after(async () => {
  for (const app of apps) await app.close();
  await server?.stop();
  await rm(dataDir, { recursive: true, force: true });
});

describe('two people in one channel', () => {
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

  it('shows a sent message live in the other window, once', async () => {
    await screenshotOnFailure(bo, 'messages-live-arrives', async () => {
      await sendMessage(ana.session, 'Morning, Bo!');
      await waitForRows(bo.session, 'Morning, Bo!', 1);
      await waitForRows(ana.session, 'Morning, Bo!', 1);
      // Nothing doubles once the send answer and the echo have both landed.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await rowsWithText(ana.session, 'Morning, Bo!'), 1);
      assert.equal(await rowsWithText(bo.session, 'Morning, Bo!'), 1);
    });
  });

  it('lists a message once when the realtime echo comes before the send answer', async () => {
    await screenshotOnFailure(ana, 'messages-live-echo', async () => {
      // Holds the send answer back in the page until the echo has been shown.
      await ana.session.execute(`
        const real = window.fetch;
        window.__realFetch = real;
        window.__held = [];
        window.fetch = (input, init) => {
          const answer = real(input, init);
          if (!String(input).endsWith('/messages') || init?.method !== 'POST') return answer;
          return new Promise((resolve) => window.__held.push(() => resolve(answer)));
        };`);
      await sendMessage(ana.session, 'Echo first');
      await waitForRows(bo.session, 'Echo first', 1);
      await waitForRows(ana.session, 'Echo first', 1);
      await ana.session.execute(
        'window.fetch = window.__realFetch; window.__held.forEach((release) => release())',
      );
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await rowsWithText(ana.session, 'Echo first'), 1);
    });
  });

  it('retries a message that did not send while offline, and lists it once on both sides', async () => {
    await screenshotOnFailure(ana, 'messages-live-offline', async () => {
      await server.stop();
      await sendMessage(ana.session, 'Sent while offline');
      await waitForText(ana.session, "Didn't send. Retry.", { timeout: 20000 });
      server = await startBackend({ dataDir });
      await clickButton(ana.session, "Didn't send. Retry.");
      await waitForRows(ana.session, 'Sent while offline', 1, { timeout: 30000 });
      await ana.session.waitFor(
        async () => !(await ana.session.execute("return document.body.innerText.includes(\"Didn't send. Retry.\")")),
        { message: 'the retry notice to go' },
      );
      // The row may still be the pending one while the retry is answered: wait for the store.
      await ana.session.waitFor(
        async () => (await storedCount(people.ana, people.general.id, 'Sent while offline')) > 0,
        { timeout: 15000, message: 'the retried message to be stored' },
      );
      assert.equal(await storedCount(people.ana, people.general.id, 'Sent while offline'), 1);
      // The other window reloads on rejoining the channel's topic and finds exactly one.
      await waitForRows(bo.session, 'Sent while offline', 1, { timeout: 30000 });
    });
  });
});
