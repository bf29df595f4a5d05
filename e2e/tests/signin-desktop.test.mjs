// Signing up, in and out of the desktop app against the local backend, with the session kept in
// the keyring in chunks, provider sign-in through a stand-in browser and the deep link, password
// reset, and a route opened while signed out.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import { appEnv, launchAgain, launchApp, makeHome } from '../lib/app.mjs';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { backend, uniqueEmail } from '../lib/people.mjs';
import { clickButton, fillSignIn, onSignInScreen, pageRoot, roleText, waitForText } from '../lib/ui.mjs';

// supabase-js keeps its session under "sb-{first label of the backend host}-auth-token".
const sessionKey = `sb-${new URL(backend.url).hostname.split('.')[0]}-auth-token`;
const keychainService = 'co.lumenfold.banterly';

/** The keyring item of `account`, or null (read with the system's own tool). */
function keyringItem(account) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', keychainService, 'account', account], {
      encoding: 'utf8',
    });
  } catch {
    return null;
  }
}

/** Waits until the routes replace the sign-in screen. */
function waitForRoutes(session) {
  return waitForText(session, 'Start a space', { timeout: 15000 });
}

/** When the page reached each start step ("banterly:{step}" marks), ms since navigation. */
function startMarks(session) {
  return session.execute(`
    const marks = {};
    for (const mark of performance.getEntriesByType('mark')) {
      if (mark.name.startsWith('banterly:')) marks[mark.name.slice(9)] ??= mark.startTime;
    }
    return marks;`);
}

/**
 * Removes every session the app kept. The keyring belongs to the desktop session, not to the
 * app's home folder, so without this a later launch would restore an earlier test's session.
 */
function forgetSessions() {
  try {
    execFileSync('secret-tool', ['clear', 'service', keychainService], { stdio: 'ignore' });
  } catch {
    // secret-tool fails when nothing matched, which is the state wanted.
  }
}

let server;
before(async () => {
  // The demo data gives the route test a space with its owner.
  server = await startBackend({ seed: true });
});
after(async () => {
  await server?.stop();
});

describe('password sign-in in the desktop app', () => {
  const person = { fullName: 'Ada Lovelace', email: uniqueEmail('ada'), password: 'analytical-engine-1' };
  const home = makeHome();
  let app;
  after(async () => {
    await app?.close();
  });

  before(forgetSessions);

  /** Restarts the app with the same home folder, as quitting and opening it again does. */
  async function restart() {
    await app.close();
    app = await launchApp({ home });
  }

  it('creates an account and lands in the routes', async () => {
    app = await launchApp({ home });
    await screenshotOnFailure(app, 'sign-up', async () => {
      const { session } = app;
      await waitForText(session, 'Welcome back');
      await clickButton(session, 'New here? Create an account');
      await fillSignIn(session, person);
      await clickButton(session, 'Create account');
      await waitForRoutes(session);
      // The spaces screen does not show the address; the keyring test below checks whose session it is.
      assert.ok(Number(keyringItem(`${sessionKey}.count`)) >= 1);
    });
  });

  it('signs out to the sign-in screen and removes the keyring items', async () => {
    await screenshotOnFailure(app, 'sign-out', async () => {
      await clickButton(app.session, 'Sign out');
      await waitForText(app.session, 'Welcome back');
    });
    assert.equal(keyringItem(`${sessionKey}.count`), null);
    assert.equal(keyringItem(`${sessionKey}.0`), null);
  });

  it("after a restart shows the backend's own message for a wrong password, then signs in", async () => {
    await restart();
    const refused = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { apikey: backend.key, 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: person.email, password: 'not-the-password' }),
    }).then((response) => response.json());
    const expected = refused.msg ?? refused.error_description ?? refused.message;
    assert.ok(expected, 'the backend explains the refusal');
    await screenshotOnFailure(app, 'wrong-password', async () => {
      const { session } = app;
      await fillSignIn(session, { email: person.email, password: 'not-the-password' });
      await clickButton(session, 'Sign in');
      assert.equal(await roleText(session, 'alert'), expected);
      // Backspaces erase the wrong password before the right one is typed.
      await fillSignIn(session, { password: `${'\uE003'.repeat(20)}${person.password}` });
      await clickButton(session, 'Sign in');
      await waitForRoutes(session);
    });
  });

  it('keeps the session in the keyring in chunks and restores it after a restart', async () => {
    const count = Number(keyringItem(`${sessionKey}.count`));
    assert.ok(Number.isInteger(count) && count >= 1, `a chunk count, got ${count}`);
    const chunks = Array.from({ length: count }, (_, i) => keyringItem(`${sessionKey}.${i}`));
    assert.ok(chunks.every((chunk) => chunk !== null && Buffer.byteLength(chunk) <= 1800));
    assert.equal(JSON.parse(chunks.join('')).user.email, person.email);
    await restart();
    await screenshotOnFailure(app, 'restore-after-restart', async () => {
      await waitForRoutes(app.session);
      // Someone in no space yet: the spaces screen paints from their cached list before the
      // session is read, and the session read then confirms them.
      await app.session.waitFor(async () => 'session' in (await startMarks(app.session)), {
        timeout: 15000,
        message: 'the session read',
      });
      const marks = await startMarks(app.session);
      assert.ok(marks.spaces < marks.session, `painted at ${marks.spaces}, read at ${marks.session}`);
      assert.equal(await app.session.execute('return localStorage.getItem("last-user") !== null'), true);
      await waitForRoutes(app.session);
    });
  });

  it('answers a password reset request with the same notice', async () => {
    await screenshotOnFailure(app, 'password-reset', async () => {
      await clickButton(app.session, 'Sign out');
      await clickButton(app.session, 'Forgot password?');
      await fillSignIn(app.session, { email: person.email });
      await clickButton(app.session, 'Send reset link');
      assert.equal(
        await roleText(app.session, 'status'),
        "If there's an account for that address, we've emailed it a link to choose a new password.",
      );
    });
  });
});

describe('a route opened while signed out', () => {
  beforeEach(forgetSessions);
  it('shows the sign-in screen, then that route once signed in', async () => {
    const owner = { email: DEMO.users.ann.email, password: DEMO.password };
    const space = { id: DEMO.space };
    const app = await launchApp();
    try {
      await screenshotOnFailure(app, 'route-while-signed-out', async () => {
        const { session } = app;
        await waitForText(session, 'Welcome back');
        await session.navigate(`${await pageRoot(session)}#/s/${space.id}/people`);
        await waitForText(session, 'Welcome back');
        assert.ok(await onSignInScreen(session));
        await fillSignIn(session, owner);
        await clickButton(session, 'Sign in');
        await session.waitFor(
          () => session.execute("return document.querySelector('h1')?.textContent === 'People'"),
          { message: 'the People page', timeout: 15000 },
        );
        assert.match(await session.url(), new RegExp(`#/s/${space.id}/people$`));
      });
    } finally {
      await app.close();
    }
  });
});

/**
 * Makes a stand-in the home's default web browser: it only writes each address it is asked to
 * open to a file, so the test can play the browser itself.
 */
function installStandInBrowser(home) {
  const opened = path.join(home, 'opened-urls');
  const script = path.join(home, 'stand-in-browser');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  const applications = path.join(home, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, 'stand-in-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  const env = appEnv(home);
  for (const type of ['x-scheme-handler/http', 'x-scheme-handler/https']) {
    execFileSync('xdg-mime', ['default', 'stand-in-browser.desktop', type], { env });
  }
  return () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
}

/** Plays the browser: follows the authorisation address and confirms on the stand-in page. */
async function confirmOnStandInPage(authorizeUrl, account) {
  const first = await fetch(authorizeUrl, { redirect: 'manual' });
  const standIn = new URL(first.headers.get('location'), authorizeUrl);
  const page = await fetch(standIn).then((response) => response.text());
  assert.match(page, /Google/);
  const state = standIn.searchParams.get('state');
  const confirmed = await fetch(new URL('/auth/v1/stand-in-provider', standIn), {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ state, email: account.email, full_name: account.fullName, action: 'confirm' }),
  });
  return confirmed.headers.get('location');
}

describe('provider sign-in in the desktop app', () => {
  beforeEach(forgetSessions);
  it('signs in through the system browser and the deep link', async () => {
    const home = makeHome();
    const openedUrls = installStandInBrowser(home);
    const app = await launchApp({ home });
    try {
      await screenshotOnFailure(app, 'provider-sign-in', async () => {
        const { session } = app;
        await clickButton(session, 'Continue with Google');
        const [authorizeUrl] = await session.waitFor(() => openedUrls().length && openedUrls(), {
          message: 'the authorisation address in the browser',
          timeout: 15000,
        });
        assert.ok(authorizeUrl.startsWith(`${backend.url}/auth/v1/authorize?`), authorizeUrl);
        const callback = await confirmOnStandInPage(authorizeUrl, {
          email: uniqueEmail('google'),
          fullName: 'Katherine Johnson',
        });
        assert.match(callback, /^banterly-desktop:\/\/auth\/callback\?code=/);
        const second = await launchAgain([callback], { home });
        assert.equal(second.code, 0, second.stderr);
        await waitForRoutes(session);
      });
    } finally {
      await app.close();
    }
  });
});

describe('cancelling a provider sign-in', () => {
  beforeEach(forgetSessions);
  it('shows the sign-in continuing in the browser, cancels it, and ignores a late answer', async () => {
    const home = makeHome();
    const openedUrls = installStandInBrowser(home);
    const app = await launchApp({ home });
    try {
      await screenshotOnFailure(app, 'provider-sign-in-cancel', async () => {
        const { session } = app;
        await clickButton(session, 'Continue with Google');
        await waitForText(session, 'Continue in your browser', { timeout: 15000 });
        const [authorizeUrl] = await session.waitFor(() => openedUrls().length && openedUrls(), {
          message: 'the authorisation address in the browser',
          timeout: 15000,
        });
        app.screenshot('provider-sign-in-waiting');
        await clickButton(session, 'Cancel sign-in');
        await session.waitFor(
          () =>
            session.execute(
              `return !document.body.innerText.includes('Continue in your browser') &&
                 [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Continue with Google' && !b.disabled)`,
            ),
          { message: 'the form to be usable again' },
        );
        const callback = await confirmOnStandInPage(authorizeUrl, {
          email: uniqueEmail('late'),
          fullName: 'Late Answer',
        });
        const second = await launchAgain([callback], { home });
        assert.equal(second.code, 0, second.stderr);
        assert.equal(await onSignInScreen(session), true);
      });
    } finally {
      await app.close();
    }
  });
});
