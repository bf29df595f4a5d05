import { channelInText } from '../../foundation/space/rules/channelLabel';
import type { Channel } from '../../foundation/space/types';
import { rowControl, sectionHeading } from '../common/styles';

/** The channels the person hid from their own sidebar, each with "Show" to bring it back. */
export function HiddenChannels(props: { channels: Channel[]; onShow: (channel: Channel) => void }) {
  if (props.channels.length === 0) return null;
  return (
    <section aria-labelledby="hidden-heading" className="flex flex-col gap-2">
      <h2 id="hidden-heading" className={sectionHeading}>
        Hidden from your list
      </h2>
      <ul aria-label="Hidden from your list" className="flex flex-col gap-0.5">
        {props.channels.map((channel) => {
          const label = channelInText(channel);
          return (
            <li key={channel.id} className="flex items-center gap-3 py-1">
              <span className="min-w-0 flex-1 truncate text-sm">{label}</span>
              <button
                type="button"
                aria-label={`Show ${label}`}
                onClick={() => props.onShow(channel)}
                className={rowControl}
              >
                Show
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
