import { Avatar } from '../../foundation/shared/Avatar';
import { spaceColourCss } from '../../foundation/shell/spaceColourCss';
import { colourForName } from '../../foundation/space/rules/colourForName';

/** A person's picture, or their initials on the colour their name gives. */
export function PersonAvatar(props: {
  name: string;
  url?: string | null;
  size: 'xs' | 'sm' | 'md' | 'lg';
}) {
  return (
    <Avatar
      name={props.name}
      url={props.url}
      size={props.size}
      colour={spaceColourCss(colourForName(props.name))}
    />
  );
}
