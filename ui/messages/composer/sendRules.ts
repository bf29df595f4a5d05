import { parseEmphasis } from '../format/parseEmphasis';

/** The state of one upload, as far as sending cares. */
export type UploadStatus = 'preparing' | 'uploading' | 'done' | 'failed';

/** What decides whether the composer can send. */
export interface SendState {
  text: string;
  editing: boolean;
  saving: boolean;
  uploads: readonly { status: UploadStatus }[];
}

/** Whether the send button works: text (or finished files), and no upload busy or failed. */
export function canSend(state: SendState): boolean {
  const hasText = state.text.trim().length > 0;
  if (state.editing) return hasText && !state.saving;
  const hasFiles = state.uploads.some((upload) => upload.status === 'done');
  const blocked = state.uploads.some((upload) => upload.status !== 'done');
  return (hasText || hasFiles) && !blocked;
}

/** Whether scheduling is offered, and the label of its button. */
export function scheduleState(state: SendState): { enabled: boolean; label: string } {
  if (state.uploads.length > 0) {
    return { enabled: false, label: 'Schedule message (text only, remove attachments first)' };
  }
  return { enabled: !state.editing && state.text.trim().length > 0, label: 'Schedule message' };
}

/** The hint under the composer for a text with an emphasis prefix, or null. */
export function emphasisHint(text: string, editing: boolean, inThread: boolean): string | null {
  if (editing) return null;
  const { emphasis } = parseEmphasis(text.trim());
  if (emphasis === null) return null;
  return emphasis === 'banner' && !inThread
    ? 'Sends as the channel banner, replacing the one there now.'
    : 'Sends as a highlight.';
}

/** What a key press on the field does: send, or nothing special. */
export function isSendKey(event: {
  key: string;
  shiftKey: boolean;
  isComposing: boolean;
  keyCode: number;
}): boolean {
  return event.key === 'Enter' && !event.shiftKey && !event.isComposing && event.keyCode !== 229;
}
