// Reads' latency while passwords are guessed: a signed-in person reads a channel's newest 50
// messages over and over, first alone, then while eight guessers try passwords against one
// account as fast as they are answered, then while eight clients sign up (each a password hash).
// Usage: node bench/backend-guessing.mjs [seconds per phase, default 5]
// Uses the backend of build-test/bin (else build/bin) and e2e's packages (run `npm ci` in e2e/).

import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend } from '../e2e/lib/backend.mjs';

const seconds = Number(process.argv[2] ?? 5);
const backend = await startBackend({ port: 0, seed: true });

try {
  const { session } = await signInDemo(backend.url, 'ann');
  const readUrl = `${backend.url}/rest/v1/message?select=id,body&channel_id=eq.${DEMO.channels.general}&order=created_at.desc&limit=50`;
  const readHeaders = { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${session.access_token}` };

  async function readFor(ms) {
    const times = [];
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const start = performance.now();
      const res = await fetch(readUrl, { headers: readHeaders });
      await res.arrayBuffer();
      if (res.status !== 200) throw new Error(`read answered ${res.status}`);
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
    return { reads: times.length, p50: at(0.5), p95: at(0.95), p99: at(0.99), max: at(1) };
  }

  // Eight loops posting to the token or sign-up endpoint until told to stop; counts answers.
  function load(makeBody, target) {
    const counts = {};
    let running = true;
    const loops = Array.from({ length: 8 }, async (_, worker) => {
      for (let i = 0; running; i++) {
        const res = await fetch(`${backend.url}${target}`, {
          method: 'POST',
          headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
          body: JSON.stringify(makeBody(worker, i)),
        });
        await res.arrayBuffer();
        counts[res.status] = (counts[res.status] ?? 0) + 1;
      }
    });
    return {
      async stop() {
        running = false;
        await Promise.all(loops);
        return counts;
      },
    };
  }

  const rows = [];
  rows.push({ phase: 'reads alone', ...(await readFor(seconds * 1000)) });

  const guessing = load(
    () => ({ email: DEMO.users.finn.email, password: 'not-the-password' }),
    '/auth/v1/token?grant_type=password',
  );
  const whileGuessing = await readFor(seconds * 1000);
  const guessAnswers = await guessing.stop();
  rows.push({
    phase: '8 guessers, one account',
    ...whileGuessing,
    answers: JSON.stringify(guessAnswers),
  });

  const signingUp = load(
    (worker, i) => ({ email: `bench-${worker}-${i}@example.com`, password: 'bench-password' }),
    '/auth/v1/signup',
  );
  const whileSigningUp = await readFor(seconds * 1000);
  const signUpAnswers = await signingUp.stop();
  rows.push({
    phase: '8 sign-ups (hashing)',
    ...whileSigningUp,
    answers: JSON.stringify(signUpAnswers),
  });

  console.log(`Read latency in ms over ${seconds} s per phase:`);
  console.table(rows);
} finally {
  await backend.stop();
}
