// Keeps a screenshot of the screen as it was when a test step failed, under build-test/artifacts.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { artifactsDir } from './app.mjs';

/** A file-name-safe form of a test name. */
export function artifactName(text) {
  return text.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase().slice(0, 80);
}

/**
 * Captures the whole X display. WebKitWebDriver's own screenshot of the app comes back blank
 * under Xvfb, while the display shows the window as painted.
 */
export function displayScreenshot(name) {
  if (!process.env.DISPLAY) throw new Error('no display to capture');
  mkdirSync(artifactsDir, { recursive: true });
  const file = path.join(artifactsDir, `${name}.png`);
  execFileSync('import', ['-window', 'root', file], { stdio: 'ignore', timeout: 10000 });
  return file;
}

/**
 * Runs `fn`; when it throws, saves a screenshot and throws again with the file's path added.
 * `target` is the app of lib/app.mjs (the display is captured) or the browser of lib/browser.mjs.
 */
export async function screenshotOnFailure(target, name, fn) {
  try {
    return await fn();
  } catch (error) {
    const file = `failed-${artifactName(name)}`;
    let saved;
    try {
      saved = target.session ? displayScreenshot(file) : await target.screenshot(file);
    } catch (shotError) {
      saved = `(no screenshot: ${shotError.message})`;
    }
    error.message = `${error.message}\nscreenshot: ${saved}`;
    throw error;
  }
}
