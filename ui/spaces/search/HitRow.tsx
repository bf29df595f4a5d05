import { FileText } from 'lucide-react';
import type { SearchHit } from '../../foundation/chat/records';
import type { Channel, SpaceMember } from '../../foundation/space/types';
import { highlightRuns, hitConversationLabel, hitSenderLine } from './hitText';

/** One search hit: where and by whom it was said, the matched file names and the highlighted text. */
export function HitRow(props: {
  hit: SearchHit;
  channels: readonly Channel[];
  members: readonly SpaceMember[];
  onOpen: () => void;
}) {
  const { hit } = props;
  return (
    <li>
      <button
        type="button"
        onClick={props.onOpen}
        className="flex w-full flex-col gap-0.5 rounded-xl px-3 py-3 text-left hover:bg-neutral-50 focus-visible:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
      >
        <span className="truncate text-xs font-semibold text-brand-700">
          {hitConversationLabel(hit, props.channels)}
        </span>
        <span className="truncate text-xs text-neutral-600">
          {hitSenderLine(hit, props.members)}
        </span>
        {hit.matched_files.map((name, index) => (
          <span key={index} className="flex items-center gap-1.5 text-sm">
            <FileText size={14} aria-hidden className="shrink-0 text-neutral-500" />
            <mark className="truncate rounded bg-accent-100 px-0.5 font-bold text-neutral-900">
              {name}
            </mark>
          </span>
        ))}
        {hit.highlighted !== '' && (
          <span className="line-clamp-3 text-sm break-words whitespace-pre-wrap text-neutral-900">
            {highlightRuns(hit.highlighted).map((run, index) =>
              run.match ? (
                <mark
                  key={index}
                  className="rounded bg-accent-100 px-0.5 font-bold text-neutral-900"
                >
                  {run.text}
                </mark>
              ) : (
                <span key={index}>{run.text}</span>
              ),
            )}
          </span>
        )}
      </button>
    </li>
  );
}
