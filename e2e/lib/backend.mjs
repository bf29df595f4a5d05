// Starts the local backend (build-test/bin, else build/bin) on a temporary data folder for a test.

import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** The publishable key of the local deployment, which the backend accepts by default. */
export const PUBLISHABLE_KEY = JSON.parse(
  readFileSync(path.join(root, 'deploy/local.json'), 'utf8'),
).publishableKey;

/** What `--seed` creates: demo accounts (all with DEMO.password) and fixed ids. */
export const DEMO = Object.freeze({
  password: 'banterly-demo',
  users: {
    ann: { id: '00000000-0000-4000-8000-000000000001', email: 'ann@example.com', role: 'owner' },
    ben: { id: '00000000-0000-4000-8000-000000000002', email: 'ben@example.com', role: 'admin' },
    cara: { id: '00000000-0000-4000-8000-000000000003', email: 'cara@example.com', role: 'member' },
    dan: { id: '00000000-0000-4000-8000-000000000004', email: 'dan@example.com', role: 'guest' },
    eve: { id: '00000000-0000-4000-8000-000000000005', email: 'eve@example.com', role: 'member' },
    finn: { id: '00000000-0000-4000-8000-000000000006', email: 'finn@example.com', role: null },
    gia: { id: '00000000-0000-4000-8000-000000000007', email: 'gia@example.com', role: 'owner' },
    hal: { id: '00000000-0000-4000-8000-000000000008', email: 'hal@example.com', role: 'admin' },
    ida: { id: '00000000-0000-4000-8000-000000000009', email: 'ida@example.com', role: 'guest' },
  },
  inviteCode: 'DEM0-2026-K7M3',
  hubs: {
    lobby: '00000000-0000-4000-8000-000000006001', // public
    design: '00000000-0000-4000-8000-000000006002', // private (Ann, Cara, Dan)
    clients: '00000000-0000-4000-8000-000000006003', // public; guests Dan and Ida added
  },
  space: '00000000-0000-4000-8000-000000005001',
  channels: {
    general: '00000000-0000-4000-8000-000000007001', // public channel, public hub
    leads: '00000000-0000-4000-8000-000000007002', // private channel (Ann, Ben)
    studio: '00000000-0000-4000-8000-000000007003', // public channel, private hub (Ann, Cara, Dan)
    dm: '00000000-0000-4000-8000-000000007004', // direct conversation (Ann, Cara)
    clientRoom: '00000000-0000-4000-8000-000000007005', // public hub where guest Dan was added
    dmBenEve: '00000000-0000-4000-8000-000000007006', // direct conversation (Ben, Eve)
  },
  /** The id of demo message n (1-60 top level in #general, 101-103 replies to 5, …). */
  message: (n) => `00000000-0000-4000-8000-${String(800000 + n).padStart(12, '0')}`,
});

/**
 * Whether the backends of these tests keep their data on PostgreSQL: BANTERLY_E2E_STORE=postgres
 * with the server of BANTERLY_TEST_POSTGRES (scripts/with-postgres starts one). Otherwise each
 * backend uses SQLite in its data folder, the default.
 */
export const ON_POSTGRES = process.env.BANTERLY_E2E_STORE === 'postgres';

// A fresh database for each data folder, so that a backend started again on the same folder
// finds what it kept.
const databases = new Map();
let databaseCount = 0;

async function psql(sql) {
  const server = process.env.BANTERLY_TEST_POSTGRES;
  if (!server) {
    throw new Error('BANTERLY_E2E_STORE=postgres needs BANTERLY_TEST_POSTGRES (scripts/with-postgres)');
  }
  await promisify(execFile)('psql', ['-qAtX', '-v', 'ON_ERROR_STOP=1', '-d', server, '-c', sql]);
  return server;
}

async function databaseFor(dataDir) {
  if (!databases.has(dataDir)) {
    const name = `banterly_e2e_${process.pid}_${++databaseCount}`;
    const server = await psql(`CREATE DATABASE ${name}`);
    const url = new URL(server);
    url.pathname = `/${name}`;
    databases.set(dataDir, { name, url: url.toString() });
  }
  return databases.get(dataDir);
}

async function dropDatabase(dataDir) {
  const database = databases.get(dataDir);
  if (!database) return;
  databases.delete(dataDir);
  await psql(`DROP DATABASE IF EXISTS ${database.name} WITH (FORCE)`);
}

function binaryPath() {
  for (const dir of ['build-test', 'build']) {
    const candidate = path.join(root, dir, 'bin', 'banterly-backend');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('banterly-backend is not built: run cmake --build build (or build-test)');
}

/**
 * Starts the backend on a temporary data folder (or the given `dataDir`, which stop() then
 * keeps; on PostgreSQL its database is kept with it) and waits until it answers. Port 0 lets it pick a free port. `launcher` is a command
 * that runs the backend's command line given after it (say, in a mount namespace).
 * Resolves to { url, dataDir, output, pid, stop() }.
 */
export async function startBackend({
  port = 54321,
  seed = false,
  env = {},
  args = [],
  dataDir: given,
  launcher = [],
} = {}) {
  const dataDir = given ?? (await mkdtemp(path.join(tmpdir(), 'banterly-backend-')));
  const argv = ['serve', '--host', '127.0.0.1', '--port', String(port), '--data', dataDir];
  if (ON_POSTGRES) argv.push('--database', (await databaseFor(dataDir)).url);
  if (seed) argv.push('--seed');
  argv.push(...args);
  const command = [...launcher, binaryPath(), ...argv];
  const child = spawn(command[0], command.slice(1), {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = { stdout: '', stderr: '' };
  child.stderr.on('data', (d) => (output.stderr += d));
  const exited = new Promise((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal })),
  );

  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`backend did not start:\n${output.stderr}`)),
      15000,
    );
    // Only the lines that arrive before "listening" are looked at, each once: scanning the whole
    // log on every chunk would cost more with every request the backend logs.
    let partial = '';
    let listening = false;
    child.stdout.on('data', (d) => {
      output.stdout += d;
      if (listening) return;
      const lines = (partial + d).split('\n');
      partial = lines.pop() ?? '';
      for (const line of lines) {
        if (!line.includes('"listening"')) continue;
        try {
          const found = JSON.parse(line).url;
          listening = true;
          clearTimeout(timer);
          resolve(found);
          return;
        } catch {
          // not the line we look for
        }
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`backend exited with ${code}:\n${output.stderr}`));
    });
  });
  const res = await fetch(`${url}/auth/v1/settings`, { headers: { apikey: PUBLISHABLE_KEY } });
  if (!res.ok) throw new Error(`backend does not answer: ${res.status}`);

  let stopped = false;
  return {
    url,
    dataDir,
    output,
    pid: child.pid,
    /** Stops this backend (SIGTERM, then SIGKILL after 10 s) and removes its data folder. */
    async stop() {
      if (stopped) return exited;
      stopped = true;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      const result = await exited;
      clearTimeout(timer);
      if (!given) {
        await rm(dataDir, { recursive: true, force: true });
        if (ON_POSTGRES) await dropDatabase(dataDir);
      }
      return result;
    },
  };
}

/** A supabase-js client for a test: in-memory session, no background refresh, `ws` transport. */
export function testClient(url, { flowType = 'pkce' } = {}) {
  const memory = new Map();
  const client = createClient(url, PUBLISHABLE_KEY, {
    auth: {
      flowType,
      autoRefreshToken: false,
      persistSession: true,
      detectSessionInUrl: false,
      storage: {
        getItem: (k) => memory.get(k) ?? null,
        setItem: (k, v) => void memory.set(k, v),
        removeItem: (k) => void memory.delete(k),
      },
    },
    realtime: { transport: WebSocket, heartbeatIntervalMs: 1000 },
  });
  // realtime-js arms a 10 s fallback timer on every disconnect and never clears it, which keeps
  // a finished test file alive for 10 s; a 1 s fallback changes nothing else.
  const adapter = client.realtime.socketAdapter;
  const disconnect = adapter.disconnect.bind(adapter);
  adapter.disconnect = (callback, code, reason) => disconnect(callback, code, reason, 1000);
  return client;
}

/** Signs a demo user in with a fresh client; resolves to { client, session }. */
export async function signInDemo(url, name) {
  const client = testClient(url);
  const { data, error } = await client.auth.signInWithPassword({
    email: DEMO.users[name].email,
    password: DEMO.password,
  });
  if (error) throw error;
  return { client, session: data.session };
}
