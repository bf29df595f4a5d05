// Two people in the desktop app against the local backend: files attached by the button and by
// drop and opened on the other side, a file over 10 MB refused, reactions, edits, deletions and a
// thread, each seen live in the other window.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { displayScreenshot, screenshotOnFailure } from '../lib/failures.mjs';
import {
  enterKey,
  hoverRow,
  openAppAs,
  openChannel,
  sendMessage,
  twoPeopleInASpace,
  waitForRows,
} from '../lib/messages.mjs';
import { clickButton, waitForText } from '../lib/ui.mjs';

// A 2 × 2 red PNG.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);
const pdf = Buffer.from('%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n');

let server;
let people;
let files;
const apps = [];

before(async () => {
  server = await startBackend();
  people = await twoPeopleInASpace();
  files = await mkdtemp(path.join(tmpdir(), 'banterly-files-'));
  await writeFile(path.join(files, 'pixel.png'), png);
  await writeFile(path.join(files, 'plan.pdf'), pdf);
  await writeFile(path.join(files, 'huge.bin'), Buffer.alloc(11 * 1024 * 1024));
});
after(async () => {
  for (const app of apps) await app.close();
  await server?.stop();
  await rm(files, { recursive: true, force: true });
});

/** Whether a button with exactly this accessible label is on the page. */
function hasButton(session, label) {
  return session.execute(
    'return [...document.querySelectorAll("button")].some((b) => b.getAttribute("aria-label") === arguments[0])',
    [label],
  );
}

/** Clicks the button with `label` inside the open dialog. */
async function clickInDialog(session, label) {
  const button = await session.waitFor(
    () =>
      session.execute(
        `return [...document.querySelectorAll('[role=dialog] button')].find((b) =>
           !b.disabled && (b.textContent.trim() === arguments[0] || b.getAttribute('aria-label') === arguments[0])) ?? null`,
        [label],
      ),
    { message: `"${label}" in the dialog` },
  );
  await session.click(Object.values(button)[0]);
}

/** Waits for a button whose label starts with `prefix` and clicks it. */
async function clickButtonStarting(session, prefix) {
  const button = await session.waitFor(
    () =>
      session.execute(
        `return [...document.querySelectorAll('button')].find((b) =>
           (b.getAttribute('aria-label') ?? '').startsWith(arguments[0])) ?? null`,
        [prefix],
      ),
    { message: `a button "${prefix}…"`, timeout: 15000 },
  );
  await session.click(Object.values(button)[0]);
}

describe('two people sharing files, reactions, edits and threads', () => {
  let ana;
  let bo;
  before(async () => {
    ana = await openAppAs(people.ana);
    apps.push(ana);
    bo = await openAppAs(people.bo);
    apps.push(bo);
    await openChannel(ana.session, people.space.id, people.general.id);
    await openChannel(bo.session, people.space.id, people.general.id);
  });

  it('sends an image and a PDF by the button and a file by drop; the other side opens them', async () => {
    await screenshotOnFailure(ana, 'messages-actions-files', async () => {
      const chooser = await ana.session.waitForElement('input[type=file]');
      await ana.session.type(chooser, `${path.join(files, 'pixel.png')}\n${path.join(files, 'plan.pdf')}`);
      await ana.session.waitFor(() => hasButton(ana.session, 'Remove plan.pdf'), { message: 'the upload list' });
      // A file dropped on the conversation joins the same list.
      await ana.session.execute(`
        const data = new DataTransfer();
        data.items.add(new File(['dropped notes'], 'notes.txt', { type: 'text/plain' }));
        const target = document.querySelector('textarea[aria-label^="Message "]');
        for (const type of ['dragenter', 'dragover', 'drop'])
          target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));`);
      await waitForText(ana.session, 'Ready, 13 B');
      await ana.session.waitFor(
        () => ana.session.execute('return document.body.innerText.split("Ready").length === 4'),
        { message: 'three finished uploads', timeout: 15000 },
      );
      await sendMessage(ana.session, 'Here are the files');
      await waitForRows(bo.session, 'Here are the files', 1);
      await clickButtonStarting(bo.session, 'Open plan.pdf, ');
      await clickButtonStarting(bo.session, 'Open notes.txt, ');
      await bo.session.waitFor(
        () => bo.session.execute('return !!document.querySelector(\'button[aria-label^="Open pixel.png"] img\')'),
        { message: 'the thumbnail', timeout: 15000 },
      );
      await clickButtonStarting(bo.session, 'Open pixel.png, ');
      await bo.session.waitFor(() => hasButton(bo.session, 'Download pixel.png'), { message: 'the viewer' });
      await bo.session.waitFor(
        () => bo.session.execute('return document.querySelector(\'[role=dialog] img\')?.complete === true'),
        { message: 'the full image' },
      );
      console.log(`viewer: ${await displayScreenshot('messages-actions-viewer')}`);
      await clickInDialog(bo.session, 'Close');
    });
  });

  it('refuses a file over 10 MB with its text', async () => {
    await screenshotOnFailure(ana, 'messages-actions-huge', async () => {
      const chooser = await ana.session.waitForElement('input[type=file]');
      await ana.session.type(chooser, path.join(files, 'huge.bin'));
      await waitForText(ana.session, 'Files can be up to 10 MB', { timeout: 15000 });
      await clickButton(ana.session, 'Remove huge.bin');
    });
  });

  it('shows a reaction live on the other side, and its removal', async () => {
    await screenshotOnFailure(bo, 'messages-actions-react', async () => {
      await sendMessage(ana.session, 'Lunch at noon?');
      await waitForRows(bo.session, 'Lunch at noon?', 1);
      const label = "Add a reaction to Ana Lima's message";
      // The toolbar is built for the row under the pointer only.
      await hoverRow(bo.session, 'Lunch at noon?');
      await bo.session.waitFor(() => hasButton(bo.session, label), { message: 'the toolbar' });
      await clickButton(bo.session, label);
      await clickButton(bo.session, 'React with 🎉');
      await ana.session.waitFor(() => hasButton(ana.session, '🎉, 1'), { message: 'the reaction', timeout: 15000 });
      console.log(`reaction: ${await displayScreenshot('messages-actions-reaction')}`);
      await clickButton(bo.session, '🎉, 1, including you');
      await ana.session.waitFor(async () => !(await hasButton(ana.session, '🎉, 1')), {
        message: 'the reaction gone',
        timeout: 15000,
      });
    });
  });

  it('shows an edit and a deletion live', async () => {
    await screenshotOnFailure(bo, 'messages-actions-edit', async () => {
      await sendMessage(ana.session, 'Meet in room 4');
      await waitForRows(bo.session, 'Meet in room 4', 1);
      await hoverRow(ana.session, 'Meet in room 4');
      await clickButton(ana.session, 'Edit message');
      const field = await ana.session.waitForElement('textarea[aria-label^="Message "]');
      await ana.session.waitFor(
        () => ana.session.execute('return document.querySelector(\'textarea[aria-label^="Message "]\').value === "Meet in room 4"'),
        { message: 'the message in the composer' },
      );
      // Erased key by key (the caret is at the end): WebDriver's clear empties the field without an
      // input event, so a redraw of the composer before the typing brought the old text back.
      await ana.session.type(field, `${'\uE003'.repeat('Meet in room 4'.length)}Meet in room 5${enterKey}`);
      await waitForRows(bo.session, 'Meet in room 5', 1);
      await waitForRows(bo.session, 'Meet in room 4', 0);
      await hoverRow(ana.session, 'Meet in room 5');
      await clickButton(ana.session, 'Delete message');
      await waitForText(ana.session, 'Delete this message?');
      await clickInDialog(ana.session, 'Delete message');
      await waitForRows(bo.session, 'Meet in room 5', 0);
      await waitForText(bo.session, 'This message was deleted');
    });
  });

  it('shows "1 reply" on both sides for a reply in a thread, which opens in the thread panel', async () => {
    await screenshotOnFailure(bo, 'messages-actions-thread', async () => {
      await sendMessage(ana.session, 'Who takes the release?');
      await waitForRows(bo.session, 'Who takes the release?', 1);
      await hoverRow(bo.session, 'Who takes the release?');
      await clickButton(bo.session, 'Reply to Ana Lima');
      const reply = await bo.session.waitForElement('textarea[aria-label="Reply to thread"]', { timeout: 15000 });
      await bo.session.type(reply, `I will${enterKey}`);
      await bo.session.waitFor(() => hasButton(bo.session, 'Open thread, 1 reply'), {
        message: '"1 reply" for Bo',
        timeout: 15000,
      });
      await ana.session.waitFor(() => hasButton(ana.session, 'Open thread, 1 reply'), {
        message: '"1 reply" for Ana',
        timeout: 15000,
      });
      await clickButton(ana.session, 'Open thread, 1 reply');
      await ana.session.waitForElement('textarea[aria-label="Reply to thread"]', { timeout: 15000 });
      await waitForRows(ana.session, 'I will', 1);
      console.log(`thread: ${await displayScreenshot('messages-actions-thread')}`);
      await clickButton(ana.session, 'Close thread');
      assert.equal(await hasButton(ana.session, 'Close thread'), false);
    });
  });
});
