// A small W3C WebDriver client: just the commands our end-to-end tests use.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** An error answered by the WebDriver server. */
export class WebDriverError extends Error {
  constructor(error, message) {
    super(`${error}: ${message}`);
    this.error = error;
  }
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json().catch(() => ({}));
  if (!response.ok) {
    const value = json.value ?? {};
    throw new WebDriverError(value.error ?? String(response.status), value.message ?? '');
  }
  return json.value;
}

/** One WebDriver session. */
export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  /** Creates a session against a driver listening at `base` (e.g. http://127.0.0.1:4444). */
  static async create(base, capabilities = {}) {
    const value = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(base, value.sessionId);
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Runs a synchronous script in the page and returns its result. */
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  /** Runs an asynchronous script: the last argument is the callback that ends it. */
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  url() {
    return this.command('GET', '/url');
  }

  title() {
    return this.command('GET', '/title');
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  async find(selector) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return value[ELEMENT];
  }

  async findAll(selector) {
    const value = await this.command('POST', '/elements', { using: 'css selector', value: selector });
    return value.map((element) => element[ELEMENT]);
  }

  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  /** Moves the mouse pointer over the middle of an element. */
  hover(element) {
    return this.command('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', duration: 0, origin: { [ELEMENT]: element }, x: 0, y: 0 }],
        },
      ],
    });
  }

  type(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }

  text(element) {
    return this.command('GET', `/element/${element}/text`);
  }

  /** A PNG of the page as a Buffer. */
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  /** Waits until `predicate()` yields a truthy value and returns it. */
  async waitFor(predicate, { timeout = 10000, interval = 100, message = 'condition' } = {}) {
    const deadline = Date.now() + timeout;
    let lastError;
    while (Date.now() < deadline) {
      try {
        const value = await predicate();
        if (value) return value;
      } catch (error) {
        lastError = error;
      }
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
    throw new Error(`timed out waiting for ${message}${lastError ? `: ${lastError.message}` : ''}`);
  }

  /** Waits for an element matching the selector and returns it. */
  waitForElement(selector, options = {}) {
    return this.waitFor(() => this.find(selector), { message: selector, ...options });
  }

  async delete() {
    await this.command('DELETE', '').catch(() => {});
  }
}
