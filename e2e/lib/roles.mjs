// Finds controls of the desktop app by their accessible role and name, as assistive technology
// does, rather than by classes or structure.
import { execFileSync } from 'node:child_process';

/** The key WebDriver names an element reference by. */
export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Runs in the page: the elements of a role whose accessible name is `name` (a string, or a
// pattern source when `pattern` is true), visible and in document order.
const finder = `
  const [role, name, pattern] = arguments;
  const implicit = {
    button: 'button, [role=button]',
    link: 'a[href], [role=link]',
    radio: 'input[type=radio], [role=radio]',
    switch: '[role=switch]',
    textbox: 'input:not([type]), input[type=text], input[type=email], input[type=search], textarea, [role=textbox]',
    heading: 'h1, h2, h3, h4, h5, h6, [role=heading]',
    dialog: '[role=dialog], [role=alertdialog]',
    list: 'ul, ol, [role=list]',
    menuitem: '[role=menuitem]',
    alert: '[role=alert]',
    status: '[role=status]',
    complementary: 'aside, [role=complementary]',
  };
  const textOf = (el) => (el.innerText ?? el.textContent ?? '').replace(/\\s+/g, ' ').trim();
  const nameOf = (el) => {
    const label = el.getAttribute('aria-label');
    if (label) return label.trim();
    const by = el.getAttribute('aria-labelledby');
    if (by) return by.split(/\\s+/).map((id) => textOf(document.getElementById(id) ?? document.createElement('i'))).join(' ').trim();
    if (el.labels && el.labels.length) return textOf(el.labels[0]);
    return textOf(el);
  };
  const wanted = pattern ? new RegExp(name) : null;
  return [...document.querySelectorAll(implicit[role] ?? '[role=' + role + ']')].filter((el) => {
    if (el.closest('[aria-hidden=true], [hidden]')) return false;
    if (!el.getClientRects().length && el.type !== 'radio') return false;
    const n = nameOf(el);
    return wanted ? wanted.test(n) : n === name;
  });
`;

/** The first element with `role` and accessible `name` (a string or a RegExp), or null. */
export async function queryByRole(session, role, name) {
  const pattern = name instanceof RegExp;
  const found = await session.execute(`const all = (() => {${finder}})(); return all[0] ?? null;`, [
    role,
    pattern ? name.source : name,
    pattern,
  ]);
  return found ? Object.values(found)[0] : null;
}

/** Waits for the element with `role` and `name` and returns it. */
export function getByRole(session, role, name, options = {}) {
  return session.waitFor(() => queryByRole(session, role, name), {
    message: `the ${role} "${name}"`,
    timeout: 15000,
    ...options,
  });
}

/** Waits for an enabled element with `role` and `name` and clicks it. */
export async function clickRole(session, role, name, options = {}) {
  const element = await session.waitFor(
    async () => {
      const found = await queryByRole(session, role, name);
      if (!found) return null;
      const enabled = await session.execute(
        'return !arguments[0].disabled && arguments[0].getAttribute("aria-disabled") !== "true"',
        [{ [ELEMENT]: found }],
      );
      return enabled ? found : null;
    },
    { message: `an enabled ${role} "${name}"`, timeout: 15000, ...options },
  );
  await session.click(element);
}

/** Replaces the text of the field named `name` with `text`, as typing does. */
export async function fillRole(session, name, text) {
  const field = await getByRole(session, 'textbox', name);
  const ref = { [ELEMENT]: field };
  await session.execute('arguments[0].focus(); arguments[0].select?.();', [ref]);
  await session.command('POST', `/element/${field}/clear`, {});
  await session.type(field, text);
}

/**
 * Brings the app's window to the front and captures the display, so the screenshot shows that
 * app when several run on one display. Returns the PNG's path.
 */
export function shotOf(app, name) {
  try {
    const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(app.pid)], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
    for (const id of ids) execFileSync('xdotool', ['windowraise', id], { stdio: 'ignore' });
  } catch {
    // No window found to raise: capture the display as it is.
  }
  return app.screenshot(name);
}
