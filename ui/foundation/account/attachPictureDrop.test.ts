import { describe, expect, it, vi } from 'vitest';
import { attachPictureDrop } from './attachPictureDrop';

function drag(type: string, files: File[], types = files.length ? ['Files'] : ['text/plain']) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'dataTransfer', { value: { types, files, dropEffect: 'none' } });
  return event;
}

describe('attachPictureDrop', () => {
  it('marks the element while files are over it and hands over only the first dropped file', () => {
    const element = document.createElement('div');
    const onFile = vi.fn();
    const detach = attachPictureDrop(element, onFile);
    const files = [new File(['a'], 'a.png'), new File(['b'], 'b.png')];
    const over = drag('dragover', files);
    element.dispatchEvent(over);
    expect(over.defaultPrevented).toBe(true);
    expect(element.hasAttribute('data-avatar-drop')).toBe(true);
    element.dispatchEvent(drag('drop', files));
    expect(onFile).toHaveBeenCalledOnce();
    expect(onFile).toHaveBeenCalledWith(files[0]);
    expect(element.hasAttribute('data-avatar-drop')).toBe(false);
    detach();
  });

  it('leaves a text drag alone: no mark, no file, no default cancelled', () => {
    const element = document.createElement('div');
    const onFile = vi.fn();
    attachPictureDrop(element, onFile);
    const over = drag('dragover', []);
    element.dispatchEvent(over);
    element.dispatchEvent(drag('drop', []));
    expect(over.defaultPrevented).toBe(false);
    expect(element.hasAttribute('data-avatar-drop')).toBe(false);
    expect(onFile).not.toHaveBeenCalled();
  });

  it('drops the mark when the drag leaves, and stops listening once detached', () => {
    const element = document.createElement('div');
    const onFile = vi.fn();
    const detach = attachPictureDrop(element, onFile);
    element.dispatchEvent(drag('dragover', [new File(['a'], 'a.png')]));
    element.dispatchEvent(drag('dragleave', []));
    expect(element.hasAttribute('data-avatar-drop')).toBe(false);
    detach();
    element.dispatchEvent(drag('drop', [new File(['a'], 'a.png')]));
    expect(onFile).not.toHaveBeenCalled();
  });
});
