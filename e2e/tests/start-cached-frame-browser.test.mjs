// The web build keeps its session in memory: a reload always starts signed out, so it never
// paints the cached frame of the person who was signed in, not even for a moment.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { launchBrowser, serveUi } from '../lib/browser.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { createSpace, createUser, signInOnPage } from '../lib/people.mjs';

describe('a reload of the web build', () => {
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

  it("shows sign-in without a flash of the last person's cached frame", async () => {
    const person = await createUser({ fullName: 'Katherine Cached' });
    const space = await createSpace(person, 'Flight Paths');
    const { page } = browser;
    await screenshotOnFailure(browser, 'browser-reload-no-cached-frame', async () => {
      await page.goto(ui.url);
      await signInOnPage(page, person);
      await page.getByRole('complementary').getByText(space.name).first().waitFor();
      await page.waitForFunction(
        (id) => Object.keys(localStorage).some((key) => key.startsWith(`snapshot:space-${id}-`)),
        person.id,
      );
      // Records every element the page ever shows after the reload, from before its scripts run.
      await page.addInitScript(() => {
        window.__shown = { sidebar: false, text: '' };
        new MutationObserver(() => {
          if (document.querySelector('aside a[data-channel-id]')) window.__shown.sidebar = true;
          window.__shown.text += ` ${document.body?.innerText ?? ''}`;
        }).observe(document, { childList: true, subtree: true, characterData: true });
      });
      // A new start opens on the page root, where the last place would be painted from the cache.
      await page.evaluate(() => history.replaceState(null, '', '/'));
      await page.reload();
      await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
      const shown = await page.evaluate(() => window.__shown);
      assert.equal(shown.sidebar, false);
      assert.ok(!shown.text.includes(space.name), 'the space name was shown');
    });
  });
});
