import { Loader2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { searchMessages, type RpcClient } from '../../foundation/chat/endpoints/search';
import { supabase } from '../../foundation/session/dataClient';
import { useAuth } from '../../foundation/session/useAuth';
import { PageHeader } from '../../foundation/shell/PageHeader';
import { Spinner } from '../../foundation/shared/Spinner';
import { useSpace } from '../../foundation/space/useSpace';
import { displayName } from '../../foundation/space/rules/displayName';
import { DateSheet } from './DateSheet';
import { FilterChip } from './FilterChip';
import { HitRow } from './HitRow';
import { hitThreadPath } from './hitText';
import { OptionPicker } from './OptionPicker';
import { conversationOptions, senderOptions } from './pickerOptions';
import { buildSearch, type ResolvedSearch } from './resolveSearch';
import { dateChoiceLabel, type SearchDateChoice } from './searchDates';
import { useSearchRuns } from './useSearchRuns';

type Picker = 'conversation' | 'sender' | 'date' | null;

/** The "Search" screen: messages and file names of the space for the address's "q", with filters. */
export function SearchScreen({ rpc = supabase as unknown as RpcClient }: { rpc?: RpcClient }) {
  const space = useSpace();
  const meId = useAuth().session?.user.id ?? null;
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const text = (params.get('q') ?? '').trim();
  const [conversationId, setConversationId] = useState<string | null>(null);
  const [senderId, setSenderId] = useState<string | null>(null);
  const [date, setDate] = useState<SearchDateChoice>({ preset: 'any' });
  const [picker, setPicker] = useState<Picker>(null);

  const { spaceId } = space;
  const { state, runs } = useSearchRuns((search: ResolvedSearch, cursor: string | null) =>
    searchMessages(rpc, { spaceId, ...search, cursor }),
  );
  const build = (typed: string) =>
    buildSearch(
      typed,
      { conversationId, senderId, date },
      { channels: space.channels, members: space.members, meId },
      new Date(),
    );
  const latestBuild = useRef(build);
  useEffect(() => {
    latestBuild.current = build;
  });

  useEffect(() => {
    const timer = setTimeout(() => void runs.run(text, latestBuild.current), 250);
    return () => clearTimeout(timer);
  }, [runs, text, conversationId, senderId, date]);

  const conversations = conversationOptions(space.channels);
  const people = senderOptions(space.members);
  const conversationLabel = conversationId
    ? (conversations.find((o) => o.id === conversationId)?.label ?? 'A conversation')
    : 'Any conversation';
  const sender = space.members.find((m) => m.user.id === senderId);
  const senderLabel = senderId ? `From ${sender ? displayName(sender.user) : 'Someone'}` : 'Anyone';

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <PageHeader title="Search" />
      <div className="mx-auto flex w-full max-w-[36rem] flex-col gap-4 px-5 py-5">
        {state.bannerError && (
          <div
            role="alert"
            className="flex items-center gap-3 rounded-xl border border-danger-200 bg-danger-50 px-4 py-3 text-sm text-danger-700"
          >
            <span className="flex-1">{state.bannerError}</span>
            <button
              type="button"
              onClick={() => void runs.run(text, latestBuild.current)}
              className="font-semibold underline"
            >
              Retry
            </button>
          </div>
        )}
        <div className="flex flex-wrap gap-2">
          <FilterChip
            label={conversationLabel}
            active={conversationId !== null}
            onPress={() => setPicker('conversation')}
          />
          <FilterChip
            label={senderLabel}
            active={senderId !== null}
            onPress={() => setPicker('sender')}
          />
          <FilterChip
            label={dateChoiceLabel(date)}
            active={date.preset !== 'any'}
            onPress={() => setPicker('date')}
          />
        </div>
        {state.filterError && (
          <p role="alert" className="text-sm text-neutral-700">
            {state.filterError}
          </p>
        )}
        {state.searching ? (
          <div className="flex justify-center py-10 text-neutral-500">
            <Spinner size={24} label="Searching" />
          </div>
        ) : state.hits === null ? (
          <Empty
            title="Find any message"
            text="Search messages and file names you can read in this space. Narrow it with in:, from:, after: and before:."
          />
        ) : state.hits.length === 0 ? (
          <Empty
            title={`No messages match "${state.lastText}"`}
            text="Try fewer or different words, or clear a filter."
          />
        ) : (
          <ul aria-label="Messages found" className="-mx-3 flex flex-col">
            {state.hits.map((hit) => (
              <HitRow
                key={hit.id}
                hit={hit}
                channels={space.channels}
                members={space.members}
                onOpen={() => navigate(hitThreadPath(spaceId, hit))}
              />
            ))}
          </ul>
        )}
        {!state.searching && state.hits && state.cursor && (
          <button
            type="button"
            disabled={state.loadingMore}
            onClick={() => void runs.more(latestBuild.current)}
            className="flex items-center justify-center gap-2 self-center rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
          >
            {state.loadingMore && <Loader2 size={16} aria-hidden className="animate-spin" />}
            Show more results
          </button>
        )}
      </div>
      <OptionPicker
        open={picker === 'conversation'}
        onClose={() => setPicker(null)}
        title="Conversation"
        searchLabel="Find a conversation"
        clearLabel="Any conversation"
        options={conversations}
        chosen={conversationId}
        onChoose={setConversationId}
      />
      <OptionPicker
        open={picker === 'sender'}
        onClose={() => setPicker(null)}
        title="Sender"
        searchLabel="Find a person"
        clearLabel="Anyone"
        options={people}
        chosen={senderId}
        onChoose={setSenderId}
      />
      <DateSheet
        open={picker === 'date'}
        onClose={() => setPicker(null)}
        choice={date}
        onChoose={setDate}
      />
    </div>
  );
}

/** An empty state: a title and a line under it. */
function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="flex flex-col items-center gap-1 py-10 text-center">
      <h2 className="text-base font-bold">{title}</h2>
      <p className="max-w-sm text-sm text-neutral-600">{text}</p>
    </div>
  );
}
