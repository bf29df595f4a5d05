import { ChatError } from './ChatError';
import { fallbackErrorText } from './errorMessage';

/** Where the chat service lives and how to find the caller's access token. */
export interface ChatApiConfig {
  /** The backend's base URL, without a trailing slash. */
  baseUrl: string;
  /** The publishable key sent as `apikey`. */
  publishableKey: string;
  /** The current session's access token (refreshed when expired), or null when signed out. */
  accessToken: () => Promise<string | null>;
  /** The fetch to use; the page's own by default. */
  fetch?: typeof fetch;
}

/** The two calls the typed endpoints need, so that screens and tests may hand any such client. */
export type ChatCalls = Pick<ChatApi, 'get' | 'post'>;

/** The text for a request that got no response. */
export const unreachableText = "Can't reach Banterly. Check your connection and try again.";

/** The UI's client for the chat service under "/functions/v1/chat". */
export class ChatApi {
  private readonly config: ChatApiConfig;

  constructor(config: ChatApiConfig) {
    this.config = config;
  }

  /** Sends GET `path` and resolves to the parsed body (null when it is not JSON). */
  get<T = unknown>(path: string): Promise<T> {
    return this.request<T>('GET', path, undefined);
  }

  /** Sends POST `path` with `body` as JSON ("{}" by default). */
  post<T = unknown>(path: string, body: object = {}): Promise<T> {
    return this.request<T>('POST', path, JSON.stringify(body));
  }

  private async request<T>(method: string, path: string, body: string | undefined): Promise<T> {
    if (!path.startsWith('/')) throw new Error(`ChatApi: path must start with "/": ${path}`);
    const token = await this.config.accessToken();
    if (!token) throw new ChatError(401, 'Please sign in again.');
    const send = this.config.fetch ?? fetch;
    let response: Response;
    try {
      response = await send(`${this.config.baseUrl}/functions/v1/chat${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${token}`,
          apikey: this.config.publishableKey,
          'Content-Type': 'application/json',
        },
        body,
      });
    } catch {
      throw new ChatError(0, unreachableText);
    }
    const parsed = await parseBody(response);
    if (!response.ok)
      throw new ChatError(response.status, serviceError(parsed) ?? fallbackErrorText);
    return parsed as T;
  }
}

/** The body as JSON, or null when it is empty, not JSON or cut off. */
async function parseBody(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === '' ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

/** The service's own `error` text, when the body has a non-empty one. */
function serviceError(body: unknown): string | null {
  if (typeof body !== 'object' || body === null || !('error' in body)) return null;
  return typeof body.error === 'string' && body.error !== '' ? body.error : null;
}
