import { fireEvent, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useLongNameScroll } from './useLongNameScroll';

function Names() {
  const root = useRef<HTMLDivElement>(null);
  useLongNameScroll(root);
  return (
    <div ref={root}>
      <a href="#x" data-marquee="a-very-long-channel-name">
        <span data-marquee-text="">Unread: a-very-long-channel-name</span>
      </a>
    </div>
  );
}

function setup(reduced: boolean) {
  vi.stubGlobal('matchMedia', vi.fn().mockReturnValue({ matches: reduced }));
  const cancel = vi.fn();
  const animate = vi.fn(() => ({ cancel }) as unknown as Animation);
  const view = render(<Names />);
  const box = view.container.querySelector('a')!;
  const text = box.querySelector('span')!;
  Object.defineProperty(box, 'clientWidth', { value: 100 });
  Object.defineProperty(text, 'scrollWidth', { value: 160 });
  text.animate = animate;
  return { box, text, animate, cancel };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('useLongNameScroll', () => {
  it('scrolls an overflowing name on hover with its tooltip, and stops when the pointer leaves', () => {
    const { box, text, animate, cancel } = setup(false);
    fireEvent.pointerOver(text);
    expect(animate).toHaveBeenCalledOnce();
    expect(box.title).toBe('a-very-long-channel-name');
    fireEvent.pointerOut(box, { relatedTarget: document.body });
    expect(cancel).toHaveBeenCalled();
  });

  it('stops when a drag starts', () => {
    const { text, cancel } = setup(false);
    fireEvent.focusIn(text);
    fireEvent.dragStart(text);
    expect(cancel).toHaveBeenCalled();
  });

  it('never scrolls when the user prefers reduced motion', () => {
    const { text, animate } = setup(true);
    fireEvent.pointerOver(text);
    expect(animate).not.toHaveBeenCalled();
  });
});
