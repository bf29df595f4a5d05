import { useState } from 'react';
import { moveChannel } from '../../foundation/chat/endpoints/channels';
import { errorMessage } from '../../foundation/chat/errorMessage';
import type { Channel } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { useTimelineServices } from '../timeline/TimelineServicesContext';

/** The channel's hub, with a list of the space's hubs to move it to. */
export function HubMove(props: { channel: Channel; onError: (text: string | null) => void }) {
  const { channel, onError } = props;
  const space = useSpace();
  const { chat } = useTimelineServices();
  const [open, setOpen] = useState(false);
  const [moving, setMoving] = useState(false);
  const hub = space.hubs.find((candidate) => candidate.id === channel.hub_id);

  async function choose(hubId: string) {
    if (hubId === channel.hub_id) return;
    setMoving(true);
    onError(null);
    try {
      await moveChannel(chat, channel.id, hubId);
      await space.refresh();
      setOpen(false);
    } catch (thrown) {
      onError(errorMessage(thrown));
    } finally {
      setMoving(false);
    }
  }

  return (
    <section aria-labelledby="hub-heading">
      <div className="flex items-center gap-2">
        <div className="flex-1">
          <h3 id="hub-heading" className="text-sm font-bold">
            Hub
          </h3>
          <p className="text-sm text-neutral-700">{hub?.name ?? 'No hub'}</p>
        </div>
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((value) => !value)}
          className="rounded-lg border border-neutral-300 px-3 py-1.5 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2"
        >
          {open ? 'Cancel' : 'Move'}
        </button>
      </div>
      {open && (
        <div role="radiogroup" aria-label="Hub" className="mt-2 flex flex-col gap-1">
          {space.hubs.map((candidate) => (
            <label
              key={candidate.id}
              className="flex items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-neutral-50"
            >
              <input
                type="radio"
                name={`hub-${channel.id}`}
                checked={candidate.id === channel.hub_id}
                disabled={moving}
                onChange={() => void choose(candidate.id)}
              />
              {candidate.name}
            </label>
          ))}
        </div>
      )}
    </section>
  );
}
