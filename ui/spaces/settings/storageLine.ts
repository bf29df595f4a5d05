import { formatSize } from '../../foundation/shared/formatSize';
import { Limits } from '../../foundation/shared/Limits';

/** « 5.1 MB of 500 MB file storage used »; a missing count reads as nothing stored. */
export function storageLine(storedBytes: number | null | undefined): string {
  return `${formatSize(storedBytes ?? 0)} of ${formatSize(Limits.spaceStorageBytes)} file storage used`;
}

/** Whether "Save name" shows: the trimmed text is not empty and differs from the current name. */
export function nameChanged(typed: string, current: string | null | undefined): boolean {
  const trimmed = typed.trim();
  return trimmed !== '' && trimmed !== (current ?? '');
}
