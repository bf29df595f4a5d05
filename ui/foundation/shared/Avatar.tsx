import { initialsOf } from '../space/rules/initialsOf';
import { buildImageUrl, pictureSizes } from './buildImageUrl';

/** A round picture of a person, or up to two initials on a colour. */
export function Avatar(props: {
  name: string;
  url?: string | null;
  size: keyof typeof pictureSizes;
  /** Background behind the initials, as a CSS colour. */
  colour: string;
}) {
  const px = pictureSizes[props.size];
  const box = { width: px, height: px, minWidth: px };
  if (props.url) {
    const src = buildImageUrl(props.url, { width: px, height: px, fit: 'cover' });
    return <img src={src} alt="" style={box} className="rounded-full object-cover" />;
  }
  return (
    <span
      aria-hidden
      style={{ ...box, background: props.colour, fontSize: Math.round(px * 0.4) }}
      className="flex items-center justify-center rounded-full font-semibold text-neutral-50"
    >
      {initialsOf(props.name) || '?'}
    </span>
  );
}
