// A start of the desktop app paints the last signed-in person's cached frame before it reads the
// session from the keyring (first a static copy of it, painted by the page before its scripts
// run, then the live frame), and never paints one person's cached data for another: after a
// sign-out nothing cached shows, the next person's start paints only their own frame, and a
// session of someone else put in the keyring replaces the painted frame and erases its cache.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHome } from '../lib/app.mjs';
import { startBackend, testClient } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { backend, createSpace, createUser } from '../lib/people.mjs';
import { clickButton, fillSignIn, onSignInScreen } from '../lib/ui.mjs';

const keychainService = 'co.lumenfold.banterly';
const sessionKey = `sb-${new URL(backend.url).hostname.split('.')[0]}-auth-token`;

function forgetSessions() {
  try {
    execFileSync('secret-tool', ['clear', 'service', keychainService], { stdio: 'ignore' });
  } catch {
    // Nothing matched: the state wanted.
  }
}

/** Signs `user` in outside the app and leaves the session in the keyring as the app stores it. */
async function putSessionInKeyring(user) {
  const client = testClient(backend.url);
  const { error } = await client.auth.signInWithPassword({ email: user.email, password: user.password });
  if (error) throw error;
  const text = await client.auth.storage.getItem(sessionKey);
  forgetSessions();
  const store = (account, value) =>
    execFileSync('secret-tool', ['store', '--label', account, 'service', keychainService, 'account', account], { input: value });
  const chunks = text.match(/[\s\S]{1,1800}/g);
  chunks.forEach((chunk, i) => store(`${sessionKey}.${i}`, chunk));
  store(`${sessionKey}.count`, String(chunks.length));
}

/** The page's start marks: ms since navigation, and whose cached frame it painted. */
function startMarks(session) {
  return session.execute(`
    const marks = {};
    for (const mark of performance.getEntriesByType('mark')) {
      if (!mark.name.startsWith('banterly:') || mark.name in marks) continue;
      marks[mark.name.slice(9)] = mark.name === 'banterly:cached-frame' ? mark.detail : mark.startTime;
    }
    return marks;`);
}

/** The local storage keys of the page that hold or name someone's cached data. */
function cacheKeys(session) {
  return session.execute(
    `return Object.keys(localStorage).filter((key) => key.startsWith('snapshot:') || key === 'last-user').sort()`,
  );
}

async function until(predicate, message, timeout = 30000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${message}`);
}

const pageText = (session) => session.execute('return document.body.innerText');

/** Whether the static copy of a frame is on the page now. */
const copyShown = (session) => session.execute("return document.getElementById('frame-copy') !== null");

describe('a start with the last signed-in person cached', () => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'banterly-start-e2e-'));
  const home = makeHome();
  let server;
  let app;
  let ann;
  let bo;
  let annSpace;
  let boSpace;

  const restart = async () => {
    await app?.close();
    app = await launchApp({ home });
  };
  const settled = () => until(async () => 'session' in (await startMarks(app.session)), 'the session read');
  const copyKept = (person) =>
    until(async () => (await cacheKeys(app.session)).includes(`snapshot:frame-${person.id}`), `the copy of ${person.email}'s frame`);
  const inSpace = (space) =>
    until(async () => (await app.session.url()).includes(`#/s/${space.id}/c/`) && (await pageText(app.session)).includes(space.name), `the space "${space.name}"`);

  before(async () => {
    forgetSessions();
    server = await startBackend({ dataDir });
    ann = await createUser({ fullName: 'Ann Cached' });
    bo = await createUser({ fullName: 'Bo Next' });
    annSpace = await createSpace(ann, 'Ann Works');
    boSpace = await createSpace(bo, 'Bo Place');
    app = await launchApp({ home });
    await fillSignIn(app.session, { email: ann.email, password: ann.password });
    await clickButton(app.session, 'Sign in');
    await inSpace(annSpace);
    await until(async () => (await cacheKeys(app.session)).includes(`snapshot:space-${ann.id}-${annSpace.id}`), "Ann's cached space");
    await copyKept(ann);
  });
  after(async () => {
    await app?.close();
    await server?.stop();
    forgetSessions();
  });

  it("paints the same person's frame from the cache before the session is read", async () => {
    await screenshotOnFailure(app, 'start-same-person', async () => {
      await restart();
      await settled();
      await inSpace(annSpace);
      const marks = await startMarks(app.session);
      assert.equal(marks['cached-frame'], ann.id);
      assert.ok(marks.sidebar < marks.session, `sidebar at ${marks.sidebar} ms, session read at ${marks.session} ms`);
      // The copy was painted before the entry script ran, and the live frame replaced it.
      assert.ok(marks.copy < marks.script, `copy at ${marks.copy} ms, entry script at ${marks.script} ms`);
      assert.equal(await copyShown(app.session), false);
      const copy = await app.session.execute(`return JSON.parse(localStorage.getItem('snapshot:frame-${ann.id}')).html`);
      assert.ok(copy.includes(annSpace.name), 'the copy shows the space');
      assert.ok(!/ (id|href|on[a-z]+|tabindex)=/.test(copy), 'the copy holds attributes beyond plain markup');
      assert.equal(await app.session.execute("return localStorage.getItem('last-user')"), ann.id);
    });
  });

  it('shows no cached frame on the start after a sign-out', async () => {
    await screenshotOnFailure(app, 'start-after-sign-out', async () => {
      await app.session.execute(`location.hash = '#/s/${annSpace.id}/you'`);
      await clickButton(app.session, 'Sign out');
      await until(() => onSignInScreen(app.session), 'the sign-in screen');
      assert.deepEqual(await cacheKeys(app.session), []);
      await restart();
      await until(() => onSignInScreen(app.session), 'the sign-in screen');
      await settled();
      const marks = await startMarks(app.session);
      for (const step of ['copy', 'cached-frame', 'frame', 'sidebar']) assert.ok(!(step in marks), `marked ${step}`);
      assert.equal(await copyShown(app.session), false);
      assert.ok(!(await pageText(app.session)).includes(annSpace.name));
    });
  });

  it("paints only the next person's own frame on their start", async () => {
    await screenshotOnFailure(app, 'start-next-person', async () => {
      await fillSignIn(app.session, { email: bo.email, password: bo.password });
      await clickButton(app.session, 'Sign in');
      await inSpace(boSpace);
      await until(async () => (await cacheKeys(app.session)).includes(`snapshot:space-${bo.id}-${boSpace.id}`), "Bo's cached space");
      assert.ok((await cacheKeys(app.session)).every((key) => !key.includes(ann.id)));
      await copyKept(bo);
      await restart();
      await settled();
      await inSpace(boSpace);
      const marks = await startMarks(app.session);
      assert.equal(marks['cached-frame'], bo.id);
      assert.ok('copy' in marks, "Bo's copy was not painted");
      assert.equal(await copyShown(app.session), false);
      assert.ok(!(await pageText(app.session)).includes(annSpace.name));
    });
  });

  it("replaces the painted frame with another person's session put in the keyring and erases its cache", async () => {
    await screenshotOnFailure(app, 'start-other-session', async () => {
      await app.close();
      app = null;
      await putSessionInKeyring(ann);
      await restart();
      await settled();
      // Bo's frame was the one to paint (his id on record); Ann's session replaces it.
      const marks = await startMarks(app.session);
      assert.equal(marks['cached-frame'], bo.id);
      assert.ok('copy' in marks, "Bo's copy was not painted");
      await inSpace(annSpace);
      await until(async () => !(await pageText(app.session)).includes(boSpace.name), "Bo's space to go");
      await until(async () => (await cacheKeys(app.session)).every((key) => !key.includes(bo.id)), "Bo's cache and copy to be erased");
      assert.equal(await copyShown(app.session), false);
      assert.equal(await app.session.execute("return localStorage.getItem('last-user')"), ann.id);
    });
  });
});
