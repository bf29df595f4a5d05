// Regression test for #19: a message sent while the backend is down is never lost. It outlives a
// channel switch and an app restart, Retry delivers it once, a discarded one stays gone, the
// connection state appears and clears, and a channel that cannot load shows no empty state.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, it } from 'node:test';
import { launchApp, makeHome } from '../lib/app.mjs';
import { startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { openChannel, privateKeyring, rowsWithText, sendMessage, twoPeopleInASpace, waitForRows } from '../lib/messages.mjs';
import { backend, chat } from '../lib/people.mjs';
import { clickButton, fillSignIn, waitForText } from '../lib/ui.mjs';

let server;
let dataDir;
let people;
let other;
let home;
let keyring;
let app;

/** How many stored messages of a channel read exactly `body`, as the table read tells `user`. */
async function storedCount(user, channelId, body) {
  const query = new URLSearchParams({ select: 'id,body', channel_id: `eq.${channelId}`, limit: '200' });
  const response = await fetch(`${backend.url}/rest/v1/message?${query}`, {
    headers: { apikey: backend.key, Authorization: `Bearer ${user.accessToken}` },
  });
  assert.equal(response.status, 200);
  return (await response.json()).filter((message) => message.body === body).length;
}

/** The connection state's text in the top bar ("" while all is well). */
function connectionText(session) {
  return session.execute(
    `return [...document.querySelectorAll('[role="status"]')].map((el) => el.textContent).join(' ')`,
  );
}

/** The text of the failed row showing `body`, with its buttons. */
function rowButtons(session, body) {
  return session.execute(
    `const row = [...document.querySelectorAll('article')].find((r) =>
       [...r.querySelectorAll('p')].some((p) => p.textContent === arguments[0]));
     return row ? [...row.querySelectorAll('button')].map((b) => b.textContent.trim()) : null;`,
    [body],
  );
}

/** Presses the button named `name` in the row showing `body`. */
async function pressInRow(session, body, name) {
  const button = await session.execute(
    `const row = [...document.querySelectorAll('article')].find((r) =>
       [...r.querySelectorAll('p')].some((p) => p.textContent === arguments[0]));
     return [...row.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[1]);`,
    [body, name],
  );
  await session.click(Object.values(button)[0]);
}

before(async () => {
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-unsent-'));
  server = await startBackend({ dataDir });
  people = await twoPeopleInASpace();
  other = (
    await chat(people.ana, 'POST', `/spaces/${people.space.id}/channels`, {
      hubId: people.general.hub_id,
      name: 'random',
    })
  ).channel;
  home = makeHome();
  keyring = await privateKeyring(home);
  app = await launchApp({ home, env: keyring.env });
  await waitForText(app.session, 'Welcome back', { timeout: 15000 });
  await fillSignIn(app.session, { email: people.ana.email, password: people.ana.password });
  await clickButton(app.session, 'Sign in');
  await app.session.waitForElement('nav[aria-label="Your spaces"]', { timeout: 20000 });
});
after(async () => {
  await app?.close();
  keyring?.stop();
  await server?.stop();
  await rm(dataDir, { recursive: true, force: true });
});

it('keeps an offline message through a channel switch and a restart, and Retry sends it once', async () => {
  await screenshotOnFailure(app, 'unsent-desktop', async () => {
    const { session } = app;
    await openChannel(session, people.space.id, people.general.id);
    await server.stop();
    await sendMessage(session, 'Kept while offline');
    await sendMessage(session, 'Throw me away');
    await session.waitFor(async () => (await rowButtons(session, 'Throw me away'))?.includes('Discard'), {
      timeout: 20000,
      message: 'the failed rows',
    });
    await session.waitFor(async () => /offline|Reconnecting/.test(await connectionText(session)), {
      timeout: 20000,
      message: 'the connection state',
    });
    app.screenshot('unsent-offline');

    // Another channel cannot load: its error shows, and not "Nothing here yet".
    await openChannel(session, people.space.id, other.id);
    await waitForText(session, "Couldn't load messages", { timeout: 20000 });
    assert.equal(await session.execute('return document.body.innerText.includes("Nothing here yet")'), false);
    app.screenshot('unsent-load-error');

    await openChannel(session, people.space.id, people.general.id);
    await session.waitFor(async () => (await rowButtons(session, 'Kept while offline'))?.includes("Didn't send. Retry."), {
      timeout: 20000,
      message: 'the kept message back in its channel',
    });
    await pressInRow(session, 'Throw me away', 'Discard');
    await waitForRows(session, 'Throw me away', 0);

    server = await startBackend({ dataDir });
    await session.waitFor(async () => !/offline|Reconnecting/.test(await connectionText(session)), {
      timeout: 60000,
      message: 'the connection state to clear',
    });

    // A restart: the message is still there, waiting for the person's Retry.
    await app.close();
    app = await launchApp({ home, env: keyring.env });
    await app.session.waitForElement('nav[aria-label="Your spaces"]', { timeout: 20000 });
    await openChannel(app.session, people.space.id, people.general.id);
    await app.session.waitFor(
      async () => (await rowButtons(app.session, 'Kept while offline'))?.includes("Didn't send. Retry."),
      { timeout: 20000, message: 'the kept message after the restart' },
    );
    assert.equal(await rowsWithText(app.session, 'Throw me away'), 0);
    app.screenshot('unsent-after-restart');
    assert.equal(await storedCount(people.ana, people.general.id, 'Kept while offline'), 0);

    await pressInRow(app.session, 'Kept while offline', "Didn't send. Retry.");
    await app.session.waitFor(async () => !(await rowButtons(app.session, 'Kept while offline'))?.includes("Didn't send. Retry."), {
      timeout: 20000,
      message: 'the retried message to be sent',
    });
    await app.session.waitFor(
      async () => (await storedCount(people.ana, people.general.id, 'Kept while offline')) > 0,
      { timeout: 15000, message: 'the message to be stored' },
    );
    assert.equal(await storedCount(people.ana, people.general.id, 'Kept while offline'), 1);
    assert.equal(await storedCount(people.ana, people.general.id, 'Throw me away'), 0);
    await waitForRows(app.session, 'Kept while offline', 1);
  });
});
