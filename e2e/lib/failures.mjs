// Keeps a screenshot of the screen as it was when a test step failed, under build-test/artifacts.

/** A file-name-safe form of a test name. */
export function artifactName(text) {
  return text.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase().slice(0, 80);
}

/**
 * Runs `fn`; when it throws, saves a screenshot through `target.screenshot(name)` (the app of
 * lib/app.mjs or the browser of lib/browser.mjs) and throws again with the file's path added.
 */
export async function screenshotOnFailure(target, name, fn) {
  try {
    return await fn();
  } catch (error) {
    let saved = '';
    try {
      saved = await target.screenshot(`failed-${artifactName(name)}`);
    } catch (shotError) {
      saved = `(no screenshot: ${shotError.message})`;
    }
    error.message = `${error.message}\nscreenshot: ${saved}`;
    throw error;
  }
}
