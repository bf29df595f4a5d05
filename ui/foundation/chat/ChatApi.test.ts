// @vitest-environment node
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ChatApi } from './ChatApi';
import { ChatError } from './ChatError';
import { errorMessage } from './errorMessage';

interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage['headers'];
  body: string;
}

// Each path answers with a fixed status, content type and body.
const answers: Record<string, [number, string, string]> = {
  '/ok': [200, 'application/json', '{"spaces":[]}'],
  '/empty': [200, 'application/json', ''],
  '/html-ok': [200, 'text/html', '<p>hello</p>'],
  '/forbidden': [403, 'application/json', '{"error":"Only admins can do that."}'],
  '/html-500': [500, 'text/html', '<h1>Internal Server Error</h1>'],
  '/empty-error': [400, 'application/json', '{"error":""}'],
  '/no-error-key': [404, 'application/json', '{"message":"nope"}'],
};

let server: Server;
let base: string;
const seen: Seen[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
    request.on('end', () => {
      const path = (request.url ?? '').replace('/functions/v1/chat', '');
      seen.push({
        method: request.method ?? '',
        url: request.url ?? '',
        headers: request.headers,
        body,
      });
      const [status, type, text] = answers[path.split('?')[0]!] ?? [200, 'application/json', '{}'];
      response.writeHead(status, { 'Content-Type': type });
      response.end(text);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

function api(token: string | null = 'token-1', baseUrl = base) {
  return new ChatApi({ baseUrl, publishableKey: 'pk-1', accessToken: async () => token });
}

async function failure(call: Promise<unknown>): Promise<ChatError> {
  const error = await call.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ChatError);
  return error as ChatError;
}

describe('ChatApi', () => {
  it('sends GET with the bearer token, the key and the JSON content type, and no body', async () => {
    seen.length = 0;
    await expect(api().get('/ok?x=1')).resolves.toEqual({ spaces: [] });
    const request = seen[0]!;
    expect(request.method).toBe('GET');
    expect(request.url).toBe('/functions/v1/chat/ok?x=1');
    expect(request.headers.authorization).toBe('Bearer token-1');
    expect(request.headers.apikey).toBe('pk-1');
    expect(request.headers['content-type']).toBe('application/json');
    expect(request.body).toBe('');
  });

  it('sends "{}" for a POST without body keys, and the JSON of a given body', async () => {
    seen.length = 0;
    await api().post('/ok');
    await api().post('/ok', { name: 'Ops', clientId: 'c-1' });
    expect(seen.map((request) => [request.method, request.body])).toEqual([
      ['POST', '{}'],
      ['POST', '{"name":"Ops","clientId":"c-1"}'],
    ]);
    expect(seen[0]!.headers['content-type']).toBe('application/json');
  });

  it.each(['/empty', '/html-ok'])('reads a 2xx answer without JSON at %s as null', async (path) => {
    await expect(api().get(path)).resolves.toBeNull();
  });

  it.each([
    ['/forbidden', 403, 'Only admins can do that.'],
    ['/html-500', 500, 'Something went wrong. Please try again.'],
    ['/empty-error', 400, 'Something went wrong. Please try again.'],
    ['/no-error-key', 404, 'Something went wrong. Please try again.'],
  ])('fails %s with status %i and the text %j', async (path, status, message) => {
    const error = await failure(api().post(path));
    expect([error.status, error.message, errorMessage(error)]).toEqual([status, message, message]);
  });

  it('fails with 401 and sends nothing when there is no session', async () => {
    seen.length = 0;
    const error = await failure(api(null).get('/ok'));
    expect([error.status, error.message]).toEqual([401, 'Please sign in again.']);
    expect(seen).toEqual([]);
  });

  it('fails with status 0 and the connection text when nothing answers', async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    const error = await failure(api('token-1', `http://127.0.0.1:${port}`).get('/ok'));
    expect([error.status, error.message]).toEqual([
      0,
      "Can't reach Banterly. Check your connection and try again.",
    ]);
  });
});

describe('errorMessage', () => {
  it.each([
    [new Error('Boom.'), 'Boom.'],
    [new ChatError(403, 'Nope.'), 'Nope.'],
    [new Error(''), 'Something went wrong. Please try again.'],
    [{ message: 'From a library.' }, 'From a library.'],
    ['a bare string', 'Something went wrong. Please try again.'],
    [null, 'Something went wrong. Please try again.'],
    [undefined, 'Something went wrong. Please try again.'],
  ])('turns %o into %j', (error, text) => {
    expect(errorMessage(error)).toBe(text);
  });
});
