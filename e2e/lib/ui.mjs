// Drives the UI of the desktop app through WebDriver by what a person sees: labels and texts.

/** The page's address without its route, e.g. "hearthkit://localhost/". */
export async function pageRoot(session) {
  const url = new URL(await session.url());
  return `${url.protocol}//${url.host}/`;
}

/** Waits for a button whose label or text is exactly `name` and clicks it. */
export async function clickButton(session, name, options = {}) {
  const element = await session.waitFor(
    () =>
      session.execute(
        `return [...document.querySelectorAll('button, a, [role=menuitem]')].find((el) =>
           !el.disabled && (el.getAttribute('aria-label') === arguments[0] || el.textContent.trim() === arguments[0])) ?? null`,
        [name],
      ),
    { message: `the button "${name}"`, ...options },
  );
  await session.click(Object.values(element)[0]);
}

/** Types into the field with the given id. */
export async function typeInto(session, id, text) {
  const element = await session.waitForElement(`#${id}, [name="${id}"]`);
  await session.type(element, text);
}

/** Fills the sign-in form's fields that are given. */
export async function fillSignIn(session, { fullName, email, password }) {
  if (fullName !== undefined) await typeInto(session, 'fullName', fullName);
  if (email !== undefined) await typeInto(session, 'signin-email', email);
  if (password !== undefined) await typeInto(session, 'signin-password', password);
}

/** Waits until the page shows `text` somewhere and returns true. */
export function waitForText(session, text, options = {}) {
  return session.waitFor(
    () => session.execute('return document.body.innerText.includes(arguments[0])', [text]),
    { message: `the text "${text}"`, ...options },
  );
}

/** Waits for the text of the element with `role` (e.g. "alert" or "status"). */
export function roleText(session, role, options = {}) {
  return session.waitFor(
    () => session.execute(`return document.querySelector('[role="${role}"]')?.textContent.trim() || null`),
    { message: `a ${role}`, ...options },
  );
}

/** Whether the sign-in screen is showing. */
export function onSignInScreen(session) {
  return session.execute('return !!document.getElementById("signin-email")');
}
