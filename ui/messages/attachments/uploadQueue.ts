import { Limits } from '../../foundation/shared/Limits';
import type { Attachment } from '../timeline/types';
import { uploadTexts } from './prepareFile';

/** The state of one upload. */
export type UploadStatus = 'preparing' | 'uploading' | 'done' | 'failed';

/** One file of the composer's upload list. */
export interface UploadEntry {
  localId: string;
  file: File;
  /** Shown name and size: the chosen file's, then the prepared file's once it uploads. */
  name: string;
  size: number;
  progress: number;
  status: UploadStatus;
  error?: string;
  attachment?: Attachment;
  attachmentId?: string;
}

/** Which of the offered files fit beside those listed, and the notice when some don't. */
export function admitFiles(
  listed: number,
  files: readonly File[],
): { kept: File[]; pickError: string | null } {
  const room = Math.max(0, Limits.attachmentsPerMessage - listed);
  if (files.length <= room) return { kept: [...files], pickError: null };
  return {
    kept: files.slice(0, room),
    pickError: uploadTexts.tooMany(Limits.attachmentsPerMessage),
  };
}

/** A new entry for a file, preparing. */
export function newEntry(localId: string, file: File): UploadEntry {
  return { localId, file, name: file.name, size: file.size, progress: 0, status: 'preparing' };
}

/** Changes the entry with a local id; other entries and a missing id leave the list as it is. */
export function patchEntry(
  entries: readonly UploadEntry[],
  localId: string,
  patch: Partial<UploadEntry>,
): UploadEntry[] {
  if (!entries.some((entry) => entry.localId === localId)) return entries as UploadEntry[];
  return entries.map((entry) => (entry.localId === localId ? { ...entry, ...patch } : entry));
}

/** The attachments of finished uploads, in list order. */
export function readyAttachments(entries: readonly UploadEntry[]): Attachment[] {
  return entries.flatMap((entry) =>
    entry.status === 'done' && entry.attachment ? [entry.attachment] : [],
  );
}

/** Whether any upload is still preparing or uploading. */
export function isBusy(entries: readonly UploadEntry[]): boolean {
  return entries.some((entry) => entry.status === 'preparing' || entry.status === 'uploading');
}

/** Whether any upload failed (which blocks sending until it is retried or removed). */
export function isBlocked(entries: readonly UploadEntry[]): boolean {
  return entries.some((entry) => entry.status === 'failed');
}
