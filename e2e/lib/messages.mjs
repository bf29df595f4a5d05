// Drives the conversation screens of the desktop app: opening a channel, typing in the composer,
// and reading the rows of the timeline.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launchApp, makeHome } from './app.mjs';
import { chat, createSpace, createUser, joinSpace } from './people.mjs';
import { clickButton, fillSignIn, waitForText } from './ui.mjs';

/** WebDriver's key code for Enter. */
export const enterKey = '\uE007';

/**
 * A session bus with an unlocked keyring of its own. The backend library reads its session from
 * the keyring on every use, so two people's apps sharing one keyring would swap identities.
 * Resolves to { env, stop() }; `env` points an app at the bus.
 */
export async function privateKeyring(home) {
  const runtime = path.join(home, 'runtime');
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let out = '';
    bus.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out.trim());
    });
    bus.once('exit', () => reject(new Error('dbus-daemon ended')));
  });
  const env = {
    ...process.env,
    DBUS_SESSION_BUS_ADDRESS: address,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(home, '.local/share'),
  };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keyring.stdin.end('banterly-test');
  const deadline = Date.now() + 10000;
  for (;;) {
    const owned = (() => {
      try {
        return execFileSync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
          '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.secrets'],
          { env, encoding: 'utf8' }).includes('true');
      } catch {
        return false;
      }
    })();
    if (owned) break;
    if (Date.now() > deadline) throw new Error('the private keyring did not start');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime },
    stop() {
      keyring.kill('SIGTERM');
      bus.kill('SIGTERM');
    },
  };
}

/**
 * Starts the app with a home, bus and keyring of its own and signs `user` in; resolves to the
 * app, whose close() also ends its bus and keyring.
 */
export async function openAppAs(user) {
  const home = makeHome();
  const keyring = await privateKeyring(home);
  let app;
  try {
    app = await launchApp({ home, env: keyring.env });
  } catch (error) {
    keyring.stop();
    throw error;
  }
  // The app's own session bus, for tests that watch what it sends there (notifications).
  app.busEnv = keyring.env;
  const close = app.close.bind(app);
  app.close = async () => {
    await close();
    keyring.stop();
  };
  try {
    await waitForText(app.session, 'Welcome back', { timeout: 15000 });
    await fillSignIn(app.session, { email: user.email, password: user.password });
    await clickButton(app.session, 'Sign in');
    // Signed in: the spaces screen, or the space it opened by itself.
    await app.session.waitFor(
      () =>
        app.session.execute(
          `return Boolean(document.querySelector('nav[aria-label="Your spaces"]')) ||
             document.body.innerText.includes('Start a space')`,
        ),
      { timeout: 15000, message: 'the signed-in screens' },
    );
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

/** Two people in one space: the owner and a member, with the space's "general" channel. */
export async function twoPeopleInASpace() {
  const ana = await createUser({ fullName: 'Ana Lima' });
  const bo = await createUser({ fullName: 'Bo Chen' });
  const space = await createSpace(ana);
  await joinSpace(bo, space);
  const { channels } = await chat(ana, 'GET', `/spaces/${space.id}/channels`);
  const general = channels.find((channel) => channel.name === 'general');
  return { ana, bo, space, general };
}

/** Goes to a channel's route, as a link inside the app does. */
export async function openChannel(session, spaceId, channelId) {
  await session.execute('window.location.hash = arguments[0]', [`#/s/${spaceId}/c/${channelId}`]);
  await session.waitForElement('textarea[aria-label^="Message "]', { timeout: 15000 });
}

/** Types `text` into the composer (WebDriver keys allowed, such as `enterKey`). */
export async function typeInComposer(session, text) {
  const field = await session.waitForElement('textarea[aria-label^="Message "]');
  await session.type(field, text);
}

/** Types a message and sends it with Enter. */
export async function sendMessage(session, text) {
  await typeInComposer(session, text + enterKey);
}

/** The composer's current text. */
export function composerText(session) {
  return session.execute('return document.querySelector(\'textarea[aria-label^="Message "]\').value');
}

/** How many rows of the timeline show exactly `text` as their body. */
export function rowsWithText(session, text) {
  return session.execute(
    `return [...document.querySelectorAll('article')].filter((row) =>
       [...row.querySelectorAll('p')].some((p) => p.textContent === arguments[0])).length`,
    [text],
  );
}

/**
 * Moves the pointer over the newest row (an article) showing `text`, which builds its action
 * toolbar; the toolbar's buttons exist only while a row is hovered or holds focus.
 */
export async function hoverRow(session, text) {
  const row = await session.waitFor(
    () =>
      session.execute(
        `return [...document.querySelectorAll('article')].find((row) =>
           [...row.querySelectorAll('p')].some((p) => p.textContent === arguments[0])) ?? null`,
        [text],
      ),
    { message: `a row reading "${text}"`, timeout: 15000 },
  );
  await session.hover(Object.values(row)[0]);
}

/** Waits until exactly `count` rows show `text`. */
export function waitForRows(session, text, count, options = {}) {
  return session.waitFor(async () => (await rowsWithText(session, text)) === count, {
    message: `${count} row(s) reading "${text}"`,
    timeout: 15000,
    ...options,
  });
}

/** Posts `count` messages as `user` straight to the chat service, oldest first. */
export async function postMessages(user, channelId, count, text = (i) => `old message ${i}`) {
  const ids = [];
  for (let i = 0; i < count; i += 1) {
    const { message } = await chat(user, 'POST', `/channels/${channelId}/messages`, {
      body: text(i),
      clientId: crypto.randomUUID(),
      mentionUserIds: [],
      attachmentIds: [],
    });
    ids.push(message.id);
  }
  return ids;
}

/** Scrolls the timeline to its oldest end, which asks for an older page when there is one. */
export function scrollToOldest(session) {
  // The list is inverted (flipped upside down), so its oldest end is the container's far end.
  return session.execute(`
    let list = document.querySelector('article');
    while (list && !/auto|scroll/.test(getComputedStyle(list).overflowY)) list = list.parentElement;
    if (!list) return false;
    list.scrollTop = list.scrollHeight;
    list.dispatchEvent(new Event('scroll'));
    return true;`);
}
