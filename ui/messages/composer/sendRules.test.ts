// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  canSend,
  emphasisHint,
  isSendKey,
  scheduleState,
  type SendState,
  type UploadStatus,
} from './sendRules';

const state = (
  text: string,
  uploads: UploadStatus[] = [],
  extra: Partial<SendState> = {},
): SendState => ({
  text,
  editing: false,
  saving: false,
  uploads: uploads.map((status) => ({ status })),
  ...extra,
});

describe('canSend', () => {
  it.each<[string, SendState, boolean]>([
    ['sends text', state('hi'), true],
    ['does not send white space', state('  \n'), false],
    ['sends finished files without text', state('', ['done']), true],
    ['waits for a file being prepared', state('hi', ['done', 'preparing']), false],
    ['waits for a file being uploaded', state('hi', ['uploading']), false],
    [
      'is blocked by a failed upload until it is retried or removed',
      state('hi', ['failed']),
      false,
    ],
    ['saves an edit with text', state('hi', [], { editing: true }), true],
    ['does not save an empty edit', state(' ', ['done'], { editing: true }), false],
    ['does not save an edit twice', state('hi', [], { editing: true, saving: true }), false],
  ])('%s', (_name, input, expected) => {
    expect(canSend(input)).toBe(expected);
  });
});

describe('scheduleState', () => {
  it.each<[string, SendState, boolean, string]>([
    ['offers scheduling for text', state('hi'), true, 'Schedule message'],
    ['needs text', state(' '), false, 'Schedule message'],
    ['is off while editing', state('hi', [], { editing: true }), false, 'Schedule message'],
    [
      'is off while any upload is listed',
      state('hi', ['done']),
      false,
      'Schedule message (text only, remove attachments first)',
    ],
  ])('%s', (_name, input, enabled, label) => {
    expect(scheduleState(input)).toEqual({ enabled, label });
  });
});

describe('emphasisHint', () => {
  it.each([
    ['!! big news', false, false, 'Sends as the channel banner, replacing the one there now.'],
    ['  ! note', false, false, 'Sends as a highlight.'],
    ['!! in a thread', false, true, 'Sends as a highlight.'],
    ['!! editing', true, false, null],
    ['!!! wow', false, false, null],
    ['plain', false, false, null],
  ])('%j (editing %s, thread %s) → %j', (text, editing, inThread, hint) => {
    expect(emphasisHint(text, editing, inThread)).toBe(hint);
  });
});

describe('isSendKey', () => {
  const key = (fields: Partial<Parameters<typeof isSendKey>[0]>) => ({
    key: 'Enter',
    shiftKey: false,
    isComposing: false,
    keyCode: 13,
    ...fields,
  });
  it.each([
    ['Enter sends', key({}), true],
    ['Shift+Enter breaks the line', key({ shiftKey: true }), false],
    ['Enter while an input method composes does not send', key({ isComposing: true }), false],
    ['an input-method key (229) does not send', key({ keyCode: 229 }), false],
    ['other keys do not send', key({ key: 'a' }), false],
  ])('%s', (_name, event, expected) => {
    expect(isSendKey(event)).toBe(expected);
  });
});
