// What the UI benchmarks share: a private desktop session and network for the run, the seeded
// backend, a stored session in the keyring as the app leaves it, and the release build's app.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { appEnv, makeHome } from '../../e2e/lib/app.mjs';
import { DEMO, testClient } from '../../e2e/lib/backend.mjs';

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const releaseApp = process.env.BANTERLY_APP ?? path.join(repoRoot, 'build/bin/banterly-desktop');
export const keychainService = 'co.lumenfold.banterly';
export { appEnv, makeHome };

/**
 * Runs this script again inside a network namespace of its own and a private desktop session
 * (bus, keyring, Xvfb, home), unless it already runs in one. Returns true when the caller should
 * go on (it is inside); otherwise the process exits with the inner run's status.
 */
export function insidePrivateSession(script) {
  if (process.env.BANTERLY_IN_SESSION === '1') return true;
  const args = [script, ...process.argv.slice(2)].map((arg) => `'${arg.replaceAll("'", "'\\''")}'`);
  const result = spawnSync(
    'unshare',
    ['-n', 'bash', '-c', `ip link set lo up && scripts/with-desktop-session node ${args.join(' ')}`],
    { cwd: repoRoot, stdio: 'inherit' },
  );
  process.exit(result.status ?? 1);
}

/** Fails early with the command that builds what is missing. */
export function requireBuilt(file, how) {
  if (!existsSync(file)) {
    console.error(`${file} is missing: ${how}`);
    process.exit(2);
  }
}

/** The key under which the UI's backend library keeps its session ("sb-127-auth-token" locally). */
export function sessionKey(backendUrl) {
  return `sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token`;
}

/**
 * Signs `name` in and stores the session in the keyring exactly as the app's chunked keychain
 * storage does ("{key}.count" and chunks of at most 1,800 bytes), so the app starts signed in.
 */
export async function storeSession(backendUrl, name) {
  const client = testClient(backendUrl);
  const { error } = await client.auth.signInWithPassword({
    email: DEMO.users[name].email,
    password: DEMO.password,
  });
  if (error) throw error;
  const key = sessionKey(backendUrl);
  const text = await client.auth.storage.getItem(key);
  try {
    execFileSync('secret-tool', ['clear', 'service', keychainService], { stdio: 'ignore' });
  } catch {
    // Nothing stored yet.
  }
  const store = (account, value) =>
    execFileSync('secret-tool', ['store', '--label', account, 'service', keychainService, 'account', account], {
      input: value,
    });
  const chunks = text.match(/[\s\S]{1,1800}/g);
  chunks.forEach((chunk, i) => store(`${key}.${i}`, chunk));
  store(`${key}.count`, String(chunks.length));
}

/**
 * Runs the release app once in `home` until it has opened the last space and channel and
 * written its caches, then ends it: later starts begin from that cache.
 */
export async function primeCaches(home, { seconds = 8 } = {}) {
  const child = spawn(releaseApp, [], { env: appEnv(home), stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  await stop(child);
}

/** Ends a child with SIGTERM (SIGKILL after 5 s) and waits for it. */
export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}

/** The median of a list of numbers (null when empty). */
export function median(values) {
  const sorted = values.filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** The deployment's settings (backend URL). */
export const deployment = JSON.parse(readFileSync(path.join(repoRoot, 'deploy/local.json'), 'utf8'));

/** Bodies of the seeded messages: plain text, emphasis, code, links, quotes and lists. */
const bodies = [
  (i) => `Update number ${i} from the studio floor`,
  (i) => `Shipping **build ${i}** today, _please_ check the \`release notes\` first`,
  (i) => `See https://example.com/notes/${i} for the details, and ~~ignore~~ the old page`,
  (i) => `> quoting message ${i - 1}\nand answering it on a second line`,
  (i) => `- item one of ${i}\n- item two\n- item three with *emphasis*`,
  (i) => `\`\`\`\nconst value = ${i};\nconsole.log(value * 2);\n\`\`\``,
];

/**
 * Posts `count` messages to a channel through the chat service as the given demo people in turn,
 * `parallel` at a time, oldest first within each sender.
 */
export async function seedMessages(backendUrl, channelId, count, { people = ['ann', 'ben', 'cara', 'eve'], parallel = 8 } = {}) {
  const tokens = [];
  for (const name of people) {
    const client = testClient(backendUrl);
    const { data, error } = await client.auth.signInWithPassword({ email: DEMO.users[name].email, password: DEMO.password });
    if (error) throw error;
    tokens.push(data.session.access_token);
  }
  const { publishableKey } = deployment;
  let next = 0;
  async function worker() {
    while (next < count) {
      const i = next++;
      const response = await fetch(`${backendUrl}/functions/v1/chat/channels/${channelId}/messages`, {
        method: 'POST',
        headers: {
          apikey: publishableKey,
          Authorization: `Bearer ${tokens[i % tokens.length]}`,
          'Content-Type': 'application/json',
        },
        body: JSON.stringify({
          body: bodies[i % bodies.length](i),
          clientId: crypto.randomUUID(),
          mentionUserIds: [],
          attachmentIds: [],
        }),
      });
      if (!response.ok) throw new Error(`seeding message ${i}: ${response.status} ${await response.text()}`);
    }
  }
  await Promise.all(Array.from({ length: parallel }, worker));
}

/** The PSS in kB of one process (0 when it is gone). */
export function pssOf(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+) kB/m.exec(text)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** The process and all its descendants: [{ pid, name }]. */
export function processTree(root) {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name is in parentheses and may hold spaces; the parent follows the state.
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // Ended meanwhile.
    }
  }
  const tree = [{ pid: root, name: names.get(root) ?? '?' }];
  for (let i = 0; i < tree.length; i += 1) {
    for (const [pid, parent] of parents) {
      if (parent === tree[i].pid) tree.push({ pid, name: names.get(pid) ?? '?' });
    }
  }
  return tree;
}

/**
 * The anonymous memory in kB of one process (0 when it is gone): its heaps and private data,
 * which unlike PSS does not change when other programs map the same libraries.
 */
export function anonymousOf(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Anonymous:\s+(\d+) kB/m.exec(text)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** PSS in MB of a process tree, in total and by process name, and its anonymous memory in MB. */
export function treePss(root) {
  const byName = {};
  let total = 0;
  let anonymous = 0;
  for (const { pid, name } of processTree(root)) {
    const kb = pssOf(pid);
    byName[name] = (byName[name] ?? 0) + kb / 1024;
    total += kb / 1024;
    anonymous += anonymousOf(pid) / 1024;
  }
  return { total, byName, anonymous };
}

/** The value after a command-line option (`--runs 3`), or `fallback` when it isn't given. */
export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** How many message pages `backend` has answered so far (from its access log). */
export function pageReads(backend) {
  return backend.output.stdout
    .split('\n')
    .filter((line) => line.includes('"path":"/rest/v1/message"') && line.includes('"method":"GET"')).length;
}

/** Scrolls back with `wheel` until `pages` more message pages were read (or a minute passed). */
export async function scrollBack(backend, wheel, pages, pauseMs = 250) {
  const start = pageReads(backend);
  const deadline = Date.now() + 60000;
  while (pageReads(backend) - start < pages && Date.now() < deadline) {
    await wheel();
    await sleep(pauseMs);
  }
  return pageReads(backend) - start;
}

/** Debian's Chromium through the end-to-end tests' playwright-core, as those tests start it. */
export async function launchChromium() {
  const playwright = await import(
    pathToFileURL(createRequire(path.join(repoRoot, 'e2e/package.json')).resolve('playwright-core')).href
  );
  const chromium = playwright.chromium ?? playwright.default.chromium;
  return chromium.launch({
    executablePath: process.env.BANTERLY_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

/** Signs Ann in on the UI served at `url` in a new 1200x800 page and waits for #general. */
export async function openGeneralInChromium(browser, url) {
  const page = await (await browser.newContext({ viewport: { width: 1200, height: 800 } })).newPage();
  await page.goto(url);
  await page.locator('#signin-email').fill(DEMO.users.ann.email);
  await page.locator('#signin-password').fill(DEMO.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('textarea[aria-label="Message #general"]').waitFor({ timeout: 30000 });
  return page;
}
