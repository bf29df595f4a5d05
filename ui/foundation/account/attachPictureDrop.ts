// Makes an element accept one dropped picture file.

/** The attribute an element carries while files are dragged over it. */
export const dropAttribute = 'data-avatar-drop';

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

/** Lets `element` take a dropped file (the first of several) until the returned detach runs; drags without files are left alone. */
export function attachPictureDrop(element: HTMLElement, onFile: (file: File) => void): () => void {
  const over = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    element.setAttribute(dropAttribute, '');
  };
  const leave = (event: DragEvent) => {
    const next = event.relatedTarget as Node | null;
    if (next && element.contains(next)) return;
    element.removeAttribute(dropAttribute);
  };
  const drop = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    element.removeAttribute(dropAttribute);
    const file = event.dataTransfer?.files[0];
    if (file) onFile(file);
  };
  element.addEventListener('dragenter', over);
  element.addEventListener('dragover', over);
  element.addEventListener('dragleave', leave);
  element.addEventListener('drop', drop);
  return () => {
    element.removeEventListener('dragenter', over);
    element.removeEventListener('dragover', over);
    element.removeEventListener('dragleave', leave);
    element.removeEventListener('drop', drop);
    element.removeAttribute(dropAttribute);
  };
}
