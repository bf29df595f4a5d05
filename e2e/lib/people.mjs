// Creates people and spaces through the local backend, and signs them in as the UI would.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './app.mjs';

const local = JSON.parse(readFileSync(path.join(repoRoot, 'deploy/local.json'), 'utf8'));

/** The backend the local build of the UI talks to. */
export const backend = { url: local.backendUrl, key: local.publishableKey };

/** An address no other test uses. */
export function uniqueEmail(prefix = 'person') {
  return `${prefix}-${randomUUID().slice(0, 8)}@example.com`;
}

async function call(method, route, { token = backend.key, body } = {}) {
  const response = await fetch(`${backend.url}${route}`, {
    method,
    headers: { apikey: backend.key, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let json = null;
  try {
    json = text ? JSON.parse(text) : null;
  } catch {
    // Not JSON: the text goes into the error below.
  }
  if (!response.ok) {
    const message = json?.error_description ?? json?.msg ?? json?.message ?? json?.error ?? text;
    throw new Error(`${method} ${route} answered ${response.status}: ${message}`);
  }
  return json;
}

/**
 * Creates a confirmed account and signs it in. Resolves to
 * { id, email, password, fullName, accessToken, refreshToken }.
 */
export async function createUser({ email = uniqueEmail(), password = 'correct-horse-7', fullName = 'Test Person' } = {}) {
  await call('POST', '/auth/v1/signup', { body: { email, password, data: { full_name: fullName } } });
  const session = await call('POST', '/auth/v1/token?grant_type=password', { body: { email, password } });
  return {
    id: session.user.id,
    email,
    password,
    fullName,
    accessToken: session.access_token,
    refreshToken: session.refresh_token,
  };
}

/** Calls the chat service as `user`. */
export function chat(user, method, route, body) {
  return call(method, `/functions/v1/chat${route}`, { token: user.accessToken, body: method === 'POST' ? (body ?? {}) : undefined });
}

/** Creates a space owned by `user` and resolves to the `Space`. */
export async function createSpace(user, name = `Space ${randomUUID().slice(0, 4)}`) {
  const answer = await chat(user, 'POST', '/spaces', { name });
  return answer.space;
}

/** Lets `user` join `space` with its invite code. */
export async function joinSpace(user, space) {
  const answer = await chat(user, 'POST', '/spaces/join', { inviteCode: space.invite_code });
  return answer.space;
}

/**
 * Opens the UI as `user` in a window of its own in `browser` (lib/browser.mjs) at `uiUrl`, signs
 * in through the form and resolves to the page once the sign-in screen has given way. Windows
 * of one browser context share their sessions, so each person gets a context of their own.
 */
export async function openSignedInWindow(browser, uiUrl, user, route = '/') {
  const page = await browser.newPerson();
  await page.goto(`${uiUrl}#${route}`);
  await signInOnPage(page, user);
  return page;
}

/** Fills and sends the sign-in form of a Chromium page, then waits for the routes. */
export async function signInOnPage(page, user) {
  await page.getByLabel('Email', { exact: true }).fill(user.email);
  await page.getByLabel('Password', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.getByRole('heading', { name: 'Welcome back' }).waitFor({ state: 'detached' });
}
