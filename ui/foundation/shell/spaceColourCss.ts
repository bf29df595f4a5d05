import { isSpaceColour } from '../space/rules/spaceColours';

/** The CSS colour of a space colour name; "forest" while the space is unknown. */
export function spaceColourCss(colour: string | null | undefined): string {
  return `var(--bb-space-${isSpaceColour(colour) ? colour : 'forest'})`;
}
