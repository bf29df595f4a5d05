import { ChatError } from './ChatError';

// Answers from the chat service are checked where they arrive, so a wrong shape becomes one clear
// error at the call instead of an `undefined` deep inside a screen.

/** Checks an unknown value and returns it typed, or throws `ShapeError` naming where it differs. */
export type Check<T> = (value: unknown, at: string) => T;

/** The text shown when the service answers with something the UI can't read. */
export const unreadableAnswerText = "Banterly got an answer it couldn't read. Please try again.";

/** An answer that does not have the shape its call promises. */
export class ShapeError extends ChatError {
  /** Where in the answer the shape differs, e.g. "answer.channels[2].id". */
  readonly at: string;

  constructor(at: string, expected: string) {
    super(502, unreadableAnswerText);
    this.name = 'ShapeError';
    this.at = `${at}: expected ${expected}`;
  }
}

/** A text. */
export const text: Check<string> = (value, at) => {
  if (typeof value !== 'string') throw new ShapeError(at, 'a text');
  return value;
};

/** A finite number. */
export const num: Check<number> = (value, at) => {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new ShapeError(at, 'a number');
  return value;
};

/** true or false. */
export const bool: Check<boolean> = (value, at) => {
  if (typeof value !== 'boolean') throw new ShapeError(at, 'true or false');
  return value;
};

/** Any value at all, unchecked (for parts the UI passes on without reading). */
export const anything: Check<unknown> = (value) => value;

/** One of the listed texts. */
export function oneOf<T extends string>(...choices: readonly T[]): Check<T> {
  return (value, at) => {
    if (typeof value !== 'string' || !choices.includes(value as T))
      throw new ShapeError(at, `one of ${choices.join(', ')}`);
    return value as T;
  };
}

/** The checked value, or null. */
export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value, at) => (value === null ? null : check(value, at));
}

/** The checked value, or undefined when the key is missing (null counts as missing too). */
export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value, at) => (value === undefined || value === null ? undefined : check(value, at));
}

/** A list whose every item passes `check`. */
export function list<T>(check: Check<T>): Check<T[]> {
  return (value, at) => {
    if (!Array.isArray(value)) throw new ShapeError(at, 'a list');
    return value.map((item, index) => check(item, `${at}[${index}]`));
  };
}

type Fields = Record<string, Check<unknown>>;
type Checked<F extends Fields> = { [K in keyof F]: ReturnType<F[K]> };

/**
 * An object whose listed keys pass their checks. Keys not listed are kept as they came, so a
 * record keeps every field the service sends; the listed ones are the ones the UI relies on.
 */
export function record<F extends Fields>(fields: F): Check<Checked<F>> {
  return (value, at) => {
    if (typeof value !== 'object' || value === null || Array.isArray(value))
      throw new ShapeError(at, 'an object');
    const source = value as Record<string, unknown>;
    const result: Record<string, unknown> = { ...source };
    for (const [key, check] of Object.entries(fields)) {
      const checked = check(source[key], `${at}.${key}`);
      if (checked === undefined) delete result[key];
      else result[key] = checked;
    }
    return result as Checked<F>;
  };
}

/** Treats an already checked record as the richer record type the UI declares for it. */
export function as<T>(check: Check<unknown>): Check<T> {
  return (value, at) => check(value, at) as T;
}
