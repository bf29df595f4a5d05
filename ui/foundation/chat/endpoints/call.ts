import type { ChatCalls } from '../ChatApi';
import type { Check } from '../shape';

/** Sends GET `path` and checks the answer. */
export async function getChecked<T>(api: ChatCalls, path: string, check: Check<T>): Promise<T> {
  return check(await api.get(path), 'answer');
}

/** Sends POST `path` with `body` and checks the answer. */
export async function postChecked<T>(
  api: ChatCalls,
  path: string,
  body: object,
  check: Check<T>,
): Promise<T> {
  return check(await api.post(path, body), 'answer');
}

/** Sends POST `path` with `body` for calls whose answer the UI ignores. */
export async function postIgnoringAnswer(
  api: ChatCalls,
  path: string,
  body: object = {},
): Promise<void> {
  await api.post(path, body);
}

/** An id or other value as one path segment. */
export function segment(value: string): string {
  return encodeURIComponent(value);
}
