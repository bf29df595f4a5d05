import { useEffect, type RefObject } from 'react';
import { marqueeLoop, overflows } from './marquee';

/** Marks an element whose text may scroll; its `data-marquee` value is its tooltip. */
export const marqueeAttribute = 'data-marquee';

/** Marks the moving text inside a `data-marquee` element. */
export const marqueeTextAttribute = 'data-marquee-text';

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function'
    ? window.matchMedia('(prefers-reduced-motion: reduce)').matches
    : false;
}

/**
 * Scrolls the text of a hovered or focused sidebar item or heading that is too wide for its box,
 * in a loop, until the pointer or focus leaves or a drag starts; never with reduced motion.
 */
export function useLongNameScroll(container: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = container.current;
    if (!root) return undefined;
    let running: { box: Element; animation: Animation } | null = null;

    const stop = () => {
      running?.animation.cancel();
      running = null;
    };
    const start = (event: Event) => {
      const box = (event.target as Element | null)?.closest?.(`[${marqueeAttribute}]`);
      if (!box || running?.box === box) return;
      stop();
      const text = box.querySelector<HTMLElement>(`[${marqueeTextAttribute}]`);
      if (!text || !overflows(text.scrollWidth, box.clientWidth)) return;
      (box as HTMLElement).title = box.getAttribute(marqueeAttribute) ?? '';
      if (prefersReducedMotion() || typeof text.animate !== 'function') return;
      const loop = marqueeLoop(text.scrollWidth - box.clientWidth);
      running = {
        box,
        animation: text.animate(loop.keyframes, { duration: loop.duration, iterations: Infinity }),
      };
    };
    const leave = (event: Event) => {
      const next = (event as PointerEvent | FocusEvent).relatedTarget as Node | null;
      if (running && !(next && running.box.contains(next))) stop();
    };

    root.addEventListener('pointerover', start);
    root.addEventListener('focusin', start);
    root.addEventListener('pointerout', leave);
    root.addEventListener('focusout', leave);
    root.addEventListener('dragstart', stop);
    return () => {
      stop();
      root.removeEventListener('pointerover', start);
      root.removeEventListener('focusin', start);
      root.removeEventListener('pointerout', leave);
      root.removeEventListener('focusout', leave);
      root.removeEventListener('dragstart', stop);
    };
  }, [container]);
}
