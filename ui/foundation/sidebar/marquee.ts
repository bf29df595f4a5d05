// The sideways scroll that reveals the end of a sidebar name too wide for its box.

/** Still time at each end of the scroll. */
export const marqueePauseMs = 900;

/** Glide speed over the hidden width. */
export const marqueeSpeed = 30;

/** Whether text of `textWidth` overflows a box of `boxWidth` enough to scroll (more than 1 pixel). */
export function overflows(textWidth: number, boxWidth: number): boolean {
  return textWidth - boxWidth > 1;
}

/** One loop of the scroll for `hidden` pixels: pause, glide at 30 px/s, pause, jump back. */
export function marqueeLoop(hidden: number): { duration: number; keyframes: Keyframe[] } {
  const glide = (hidden / marqueeSpeed) * 1000;
  const duration = marqueePauseMs * 2 + glide;
  const end = `translateX(${-hidden}px)`;
  return {
    duration,
    keyframes: [
      { transform: 'translateX(0)', offset: 0 },
      { transform: 'translateX(0)', offset: marqueePauseMs / duration },
      { transform: end, offset: (marqueePauseMs + glide) / duration },
      { transform: end, offset: 1 },
    ],
  };
}
