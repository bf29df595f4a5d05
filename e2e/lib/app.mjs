// Starts the test build of the desktop app under WebKitWebDriver and hands back a session.
// Must run inside scripts/with-desktop-session (private bus, keyring and display).
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, existsSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Session } from './webdriver.mjs';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const appBinary =
  process.env.BANTERLY_APP ?? path.join(repoRoot, 'build-test/bin/banterly-desktop');
export const artifactsDir = path.join(repoRoot, 'build-test/artifacts');

/** A TCP port that was free a moment ago. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, timeout = 20000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.once('connect', () => (socket.destroy(), resolve(true)));
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`nothing listens on port ${port}`);
}

/** A fresh home folder with the XDG folders inside it, as a new user of the app has. */
export function makeHome() {
  const home = mkdtempSync(path.join(tmpdir(), 'banterly-home-'));
  for (const dir of ['.local/share', '.config', '.cache']) mkdirSync(path.join(home, dir), { recursive: true });
  return home;
}

/** The environment of the app for a given home folder. */
export function appEnv(home, extra = {}) {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    NO_AT_BRIDGE: '1',
    // Under Xvfb the DMA-BUF renderer paints nothing: the window and its screenshots stay white.
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    ...extra,
  };
}

/** Runs the app once more, as a second launch would, and resolves with its exit status. */
export function launchAgain(args = [], { home = makeHome(), timeout = 15000 } = {}) {
  return new Promise((resolve, reject) => {
    const env = appEnv(home);
    delete env.WEBKIT_INSPECTOR_SERVER;
    const child = spawn(appBinary, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not end'));
    }, timeout);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr });
    });
  });
}

/**
 * Starts the app with WebDriver automation. Returns { session, child, home, pid, close() }.
 * Pass the same `home` again to restart the app with its remembered files; `binary` runs another
 * copy of the executable (tests that replace it).
 */
export async function launchApp({ home, env = {}, binary = appBinary } = {}) {
  if (!home) {
    // A new home is a new person: the keyring belongs to the session, so empty our items too.
    home = makeHome();
    try {
      execFileSync('secret-tool', ['clear', 'service', 'co.lumenfold.banterly'], { stdio: 'ignore' });
    } catch {
      // Nothing stored, or no keyring in this session.
    }
  }
  if (!existsSync(binary)) throw new Error(`build the test build first: ${binary} is missing`);
  const inspectorPort = await freePort();
  const driverPort = await freePort();
  const child = spawn(binary, [], {
    env: appEnv(home, { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`, ...env }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
    stdio: 'ignore',
  });
  const stopAll = async () => {
    driver.kill('SIGTERM');
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
  };
  try {
    await waitForPort(inspectorPort);
    await waitForPort(driverPort);
    const session = await Session.create(`http://127.0.0.1:${driverPort}`, {});
    await session.waitFor(async () => (await session.url()).startsWith('hearthkit://'), {
      message: 'the built-in page',
    });
    return {
      session,
      child,
      home,
      pid: child.pid,
      output: () => output,
      exited,
      /**
       * Saves a capture of the display under build-test/artifacts and returns its path.
       * WebKitWebDriver's own screenshot is unreliable under Xvfb (blank or never answered).
       */
      screenshot(name) {
        mkdirSync(artifactsDir, { recursive: true });
        const file = path.join(artifactsDir, `${name}.png`);
        execFileSync('import', ['-window', 'root', file], { stdio: 'ignore', timeout: 10000 });
        return file;
      },
      async close() {
        await session.delete();
        await stopAll();
      },
    };
  } catch (error) {
    await stopAll();
    throw new Error(`${error.message}\napp output:\n${output}`);
  }
}

/** Evaluates `fn` (a function source) in the page with the given arguments, awaiting promises. */
export function inPage(session, fn, ...args) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));`,
    args,
  );
}

/**
 * A small X window (`xmessage`) that can be put in front of the app, so that its page loses the
 * focus as when a person switches to another program. `raise()` answers whether it has the focus.
 */
export function coverWindow() {
  const cover = spawn('xmessage', ['-geometry', '+0+0', '-name', 'cover', 'cover'], { stdio: 'ignore' });
  return {
    raise() {
      try {
        execFileSync('xdotool', ['search', '--name', '^cover$', 'windowfocus', '--sync'], {
          stdio: 'ignore',
          timeout: 3000,
        });
        return true;
      } catch {
        return false;
      }
    },
    close() {
      cover.kill('SIGTERM');
    },
  };
}
