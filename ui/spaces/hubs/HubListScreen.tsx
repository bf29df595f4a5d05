import { ChevronRight } from 'lucide-react';
import { useNavigate } from 'react-router';
import { useSpace } from '../../foundation/space/useSpace';
import { ScreenColumn } from '../common/ScreenColumn';
import { secondaryButton, tag } from '../common/styles';
import { isManager } from '../people/roleRules';
import { channelCount } from './hubRules';

/** "Hubs": the space's hubs with their visibility, description and number of channels. */
export function HubListScreen() {
  const { spaceId, hubs, channels, role, loading } = useSpace();
  const navigate = useNavigate();

  return (
    <ScreenColumn
      title="Hubs"
      subtitle="Organise channels by team, function or client"
      action={
        isManager(role) && (
          <button
            type="button"
            onClick={() => navigate(`/s/${spaceId}/hubs/new`)}
            className={secondaryButton}
          >
            New hub
          </button>
        )
      }
    >
      {hubs.length === 0 ? (
        <p className="py-6 text-center text-sm text-neutral-600">
          {loading ? 'Loading hubs…' : 'No hubs yet'}
        </p>
      ) : (
        <ul aria-label="Hubs" className="flex flex-col gap-1">
          {hubs.map((hub) => {
            const count = channels.filter((channel) => channel.hub_id === hub.id).length;
            const content = (
              <>
                <span className="flex min-w-0 flex-1 flex-col gap-0.5">
                  <span className="flex items-center gap-2">
                    <span className="truncate text-sm font-bold">{hub.name}</span>
                    <span className={tag}>
                      {hub.visibility === 'private' ? 'Private' : 'Public'}
                    </span>
                  </span>
                  {hub.description && (
                    <span className="line-clamp-2 text-sm text-neutral-600">{hub.description}</span>
                  )}
                  <span className="text-xs text-neutral-500">{channelCount(count)}</span>
                </span>
              </>
            );
            return (
              <li key={hub.id}>
                {role === null ? (
                  <div className="flex items-center gap-3 rounded-xl px-3 py-3">{content}</div>
                ) : (
                  <button
                    type="button"
                    aria-label={`Edit ${hub.name}`}
                    onClick={() => navigate(`/s/${spaceId}/hubs/${hub.id}`)}
                    className="flex w-full items-center gap-3 rounded-xl px-3 py-3 text-left hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-500"
                  >
                    {content}
                    <ChevronRight size={18} aria-hidden className="text-neutral-400" />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </ScreenColumn>
  );
}
