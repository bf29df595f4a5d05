// The built-in page runs under the production content security policy of the deployment the
// test build was made for: the exact header, no inline scripts but the page's own (admitted by
// hash), images only from listed hosts.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { inPage, launchApp, repoRoot } from '../lib/app.mjs';

const deployment = JSON.parse(
  readFileSync(
    path.join(repoRoot, 'deploy', `${process.env.BANTERLY_DEPLOYMENT ?? 'local'}.json`),
    'utf8',
  ),
);

/** The origin pattern of a deployment host: any subdomain over TLS, or the host itself. */
function origin(scheme, domain) {
  return deployment.secure ? `${scheme}s://*.${domain}` : `${scheme}://${domain}`;
}

/** The CSP source of one script the shell injects into every page. */
function scriptHash(file) {
  const source = readFileSync(path.join(repoRoot, 'hearthkit/js/injected', file));
  return `'sha256-${createHash('sha256').update(source).digest('base64')}'`;
}

/** The CSP sources of the page's own inline scripts, as built into the app. */
function pageScriptHashes() {
  const page = readFileSync(path.join(repoRoot, 'ui/dist/index.html'), 'utf8');
  return [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(
    ([, source]) => `'sha256-${createHash('sha256').update(source).digest('base64')}'`,
  );
}

function expectedPolicy() {
  const backend = origin('http', deployment.backendDomain);
  const storage = origin('http', deployment.storageDomain);
  const web = `${deployment.secure ? 'https' : 'http'}://${deployment.webDomain}`;
  return [
    "default-src 'self'",
    `connect-src 'self' ipc: http://ipc.localhost ${backend} ${origin('ws', deployment.backendDomain)} ${storage}`,
    "style-src 'self' 'unsafe-inline'",
    `img-src 'self' data: ${origin('http', deployment.gifDomain)} ${web} ${storage}`,
    `media-src 'self' ${web} ${storage}`,
    "font-src 'self'",
    ["script-src 'self'", scriptHash('bridge.js'), scriptHash('link_interception.js'), ...pageScriptHashes()].join(' '),
  ].join('; ');
}

describe('content security policy', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it('sends the production policy with the injected scripts admitted by hash', async () => {
    const result = await inPage(app.session, async () =>
      (await fetch('/index.html')).headers.get('content-security-policy'),
    );
    assert.deepEqual(result, { ok: true, value: expectedPolicy() });
  });

  it('blocks an inline script and reports the violation', async () => {
    const result = await inPage(app.session, async () => {
      const violation = new Promise((resolve) =>
        document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), {
          once: true,
        }),
      );
      window.__inline = 'not run';
      const script = document.createElement('script');
      script.textContent = "window.__inline = 'ran'";
      document.head.append(script);
      return [window.__inline, await violation];
    });
    assert.deepEqual(result, { ok: true, value: ['not run', 'script-src-elem'] });
  });

  it('loads images from data: but not from an unlisted host', async () => {
    const result = await inPage(app.session, async () => {
      const load = (src) =>
        new Promise((resolve) => {
          const violations = [];
          const onViolation = (e) => violations.push(`${e.effectiveDirective} ${e.blockedURI}`);
          document.addEventListener('securitypolicyviolation', onViolation);
          const image = new Image();
          const done = (outcome) => {
            // Violation events are queued as tasks; give them one turn to arrive.
            setTimeout(() => {
              document.removeEventListener('securitypolicyviolation', onViolation);
              resolve({ outcome, violations });
            }, 50);
          };
          image.onload = () => done('loaded');
          image.onerror = () => done('failed');
          image.src = src;
        });
      const pixel =
        'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
      return {
        data: await load(pixel),
        unlisted: await load('https://images.example.org/cat.png'),
      };
    });
    assert.ok(result.ok, result.error);
    assert.deepEqual(result.value.data, { outcome: 'loaded', violations: [] });
    assert.equal(result.value.unlisted.outcome, 'failed');
    assert.deepEqual(result.value.unlisted.violations, [
      'img-src https://images.example.org/cat.png',
    ]);
  });

  it('blocks a fetch to a loopback port the policy does not list', async () => {
    const result = await inPage(app.session, async () => {
      const violation = new Promise((resolve) =>
        document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), {
          once: true,
        }),
      );
      const outcome = await fetch('http://127.0.0.1:9/probe').then(
        () => 'reached',
        () => 'blocked',
      );
      return [outcome, await violation];
    });
    assert.deepEqual(result, { ok: true, value: ['blocked', 'connect-src'] });
  });
});
