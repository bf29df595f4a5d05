// The UI in a plain browser: memory storage only, and no provider sign-in.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { launchBrowser, serveUi } from '../lib/browser.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { createSpace, createUser, openSignedInWindow, signInOnPage } from '../lib/people.mjs';

describe('sign-in in Chromium', () => {
  let server;
  let ui;
  let browser;
  before(async () => {
    server = await startBackend();
    ui = await serveUi();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await ui?.close();
    await server?.stop();
  });

  it('signs in with memory storage, which a reload forgets', async () => {
    const person = await createUser({ fullName: 'Mary Jackson' });
    const { page } = browser;
    await screenshotOnFailure(browser, 'browser-sign-in', async () => {
      await page.goto(ui.url);
      await signInOnPage(page, person);
      await page.getByRole('heading', { name: 'Start a space' }).waitFor();
      assert.deepEqual(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('sb-'))), []);
      await page.reload();
      await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    });
  });

  it('keeps two people apart in two windows', async () => {
    const [first, second] = await Promise.all([
      createUser({ fullName: 'Dorothy Vaughan' }),
      createUser({ fullName: 'Annie Easley' }),
    ]);
    // Each opens a space of their own, whose sidebar footer shows who is signed in.
    await Promise.all([createSpace(first), createSpace(second)]);
    const pages = [
      await openSignedInWindow(browser, ui.url, first),
      await openSignedInWindow(browser, ui.url, second),
    ];
    for (const [page, person] of [
      [pages[0], first],
      [pages[1], second],
    ]) {
      await page.getByText(person.email).waitFor();
    }
  });

  it('answers the provider button with the desktop-only text', async () => {
    const page = await browser.newPage();
    await screenshotOnFailure({ screenshot: (name) => browser.screenshot(name, page) }, 'browser-provider', async () => {
      await page.goto(ui.url);
      await page.getByRole('button', { name: 'Continue with Google' }).click();
      await assert.doesNotReject(
        page.getByRole('alert').filter({ hasText: 'Sign-in with a provider needs the desktop app.' }).waitFor(),
      );
    });
  });

  // The web build keeps its session in memory: a reload always starts signed out, so it never
  // paints the cached frame of the person who was signed in, not even for a moment.
  it("shows sign-in after a reload without a flash of the last person's cached frame", async () => {
    const person = await createUser({ fullName: 'Katherine Cached' });
    const space = await createSpace(person, 'Flight Paths');
    const page = await browser.newPage();
    const shot = { screenshot: (name) => browser.screenshot(name, page) };
    await screenshotOnFailure(shot, 'browser-reload-no-cached-frame', async () => {
      await page.goto(ui.url);
      await signInOnPage(page, person);
      await page.getByRole('complementary').getByText(space.name).first().waitFor();
      await page.waitForFunction(
        (id) => Object.keys(localStorage).some((key) => key.startsWith(`snapshot:space-${id}-`)),
        person.id,
      );
      // Records every element the page ever shows after the reload, from before its scripts run.
      await page.addInitScript(() => {
        window.__shown = { sidebar: false, copy: false, text: '' };
        new MutationObserver(() => {
          if (document.querySelector('aside a[data-channel-id]')) window.__shown.sidebar = true;
          if (document.getElementById('frame-copy')) window.__shown.copy = true;
          window.__shown.text += ` ${document.body?.innerText ?? ''}`;
        }).observe(document, { childList: true, subtree: true, characterData: true });
      });
      // A new start opens on the page root, where the last place would be painted from the cache.
      await page.evaluate(() => history.replaceState(null, '', '/'));
      await page.reload();
      await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
      const shown = await page.evaluate(() => window.__shown);
      assert.equal(shown.sidebar, false);
      assert.equal(shown.copy, false);
      assert.ok(!shown.text.includes(space.name), 'the space name was shown');
      // The web build keeps no copy of its frame to paint.
      const copies = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('snapshot:frame-')));
      assert.deepEqual(copies, []);
    });
  });
});
