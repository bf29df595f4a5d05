/** Whether a drag carries files from outside (its data types include "Files"). */
export function carriesFiles(data: Pick<DataTransfer, 'types'> | null): boolean {
  return data !== null && Array.from(data.types).includes('Files');
}

/** The dropped files, leaving out folders. */
export function droppedFiles(data: Pick<DataTransfer, 'items' | 'files'>): File[] {
  if (!data.items || data.items.length === 0) return Array.from(data.files ?? []);
  const files: File[] = [];
  for (const item of Array.from(data.items)) {
    if (item.kind !== 'file') continue;
    const entry = typeof item.webkitGetAsEntry === 'function' ? item.webkitGetAsEntry() : null;
    if (entry?.isDirectory) continue;
    const file = item.getAsFile();
    if (file) files.push(file);
  }
  return files;
}
