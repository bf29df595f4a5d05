import { Hash, Lock, Search, User } from 'lucide-react';
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import type { ChatApi } from '../chat/ChatApi';
import { errorMessage } from '../chat/errorMessage';
import { chatApi } from '../session/backend';
import { openDirectConversation } from '../shared/openDirectConversation';
import { useAuth } from '../session/useAuth';
import { isConversation, isPrivateChannel } from '../space/rules/channelKind';
import { useSpace } from '../space/useSpace';
import { quickMatches, type QuickMatch } from './quickMatches';

/** The box's label and placeholder. */
export const searchBoxLabel = 'Search messages, channels and people';

const listId = 'top-search-results';
const optionId = (index: number) => `top-search-option-${index}`;

type Entry = QuickMatch | { kind: 'search' };

/**
 * The top bar's search box: channels, conversations and people by name as one types, and the
 * hand-over of a message search to the search screen, whose "q" it follows and writes.
 */
export const SearchBox = forwardRef<HTMLInputElement, { api?: ChatApi }>(function SearchBox(
  { api = chatApi },
  ref,
) {
  const space = useSpace();
  const meId = useAuth().session?.user.id ?? null;
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [params, setParams] = useSearchParams();
  const input = useRef<HTMLInputElement>(null);
  useImperativeHandle(ref, () => input.current as HTMLInputElement);

  const onSearchScreen = pathname === `/s/${space.spaceId}/search`;
  const q = params.get('q') ?? '';
  const outside = onSearchScreen ? q : '';
  const firstHighlight = onSearchScreen ? -1 : 0;

  const [text, setText] = useState(outside);
  const [seenOutside, setSeenOutside] = useState(outside);
  const [focused, setFocused] = useState(false);
  const [closed, setClosed] = useState(false);
  const [highlight, setHighlight] = useState(firstHighlight);
  const [error, setError] = useState<string | null>(null);

  // The box takes a new outside value only while nobody is typing in it.
  if (outside !== seenOutside) {
    setSeenOutside(outside);
    if (!focused) setText(outside);
  }

  const trimmed = text.trim();
  useEffect(() => {
    if (!onSearchScreen || trimmed === q) return undefined;
    const timer = setTimeout(() => {
      setParams(
        (current) => {
          const next = new URLSearchParams(current);
          next.set('q', trimmed);
          return next;
        },
        { replace: true },
      );
    }, 250);
    return () => clearTimeout(timer);
  }, [onSearchScreen, trimmed, q, setParams]);

  const entries: Entry[] = [
    ...quickMatches(trimmed, space.channels, space.members, meId),
    ...(onSearchScreen || trimmed === '' ? [] : [{ kind: 'search' as const }]),
  ];
  const open = focused && !closed && trimmed !== '' && entries.length > 0;
  const shown = highlight >= entries.length ? entries.length - 1 : highlight;

  function change(next: string) {
    setText(next);
    setClosed(false);
    setError(null);
    setHighlight(firstHighlight);
  }

  function finish() {
    setText('');
    setClosed(true);
    setError(null);
    setHighlight(firstHighlight);
    input.current?.blur();
  }

  function searchMessages() {
    setClosed(true);
    navigate(`/s/${space.spaceId}/search?q=${encodeURIComponent(trimmed)}`);
  }

  async function choose(entry: Entry) {
    if (entry.kind === 'search') return searchMessages();
    if (entry.kind === 'channel') {
      navigate(`/s/${space.spaceId}/c/${entry.id}`);
      return finish();
    }
    setError(null);
    try {
      const channelId = await openDirectConversation(api, space.spaceId, entry.id, space.refresh);
      navigate(`/s/${space.spaceId}/c/${channelId}`);
      finish();
    } catch (thrown) {
      setError(errorMessage(thrown));
    }
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.nativeEvent.isComposing) return;
    const count = entries.length;
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        if (count === 0) return;
        event.preventDefault();
        setClosed(false);
        const down = event.key === 'ArrowDown';
        if (shown < 0) setHighlight(down ? 0 : count - 1);
        else setHighlight((shown + (down ? 1 : count - 1)) % count);
        return;
      }
      case 'Enter': {
        event.preventDefault();
        if (trimmed === '') return;
        const entry = open && shown >= 0 ? entries[shown] : undefined;
        if (entry && entry.kind !== 'search') void choose(entry);
        else if (!onSearchScreen) searchMessages();
        return;
      }
      case 'Escape':
        event.preventDefault();
        if (open) setClosed(true);
        else change('');
        return;
    }
  }

  return (
    <form
      role="search"
      className="relative min-w-0 flex-1"
      onSubmit={(event) => event.preventDefault()}
    >
      <Search
        size={16}
        aria-hidden
        className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-white/60"
      />
      <input
        ref={input}
        type="text"
        role="combobox"
        aria-label={searchBoxLabel}
        placeholder={searchBoxLabel}
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={open && shown >= 0 ? optionId(shown) : undefined}
        autoComplete="off"
        spellCheck={false}
        maxLength={200}
        value={text}
        onChange={(event) => change(event.target.value)}
        onFocus={() => {
          setFocused(true);
          setClosed(false);
        }}
        onBlur={() => setFocused(false)}
        onKeyDown={onKeyDown}
        className="h-9 w-full max-w-xl rounded-lg bg-white/10 pr-3 pl-9 text-sm text-white placeholder:text-white/50 focus:bg-white/15"
      />
      <div
        hidden={!open}
        // Pressing inside the list must not take the focus from the input.
        onMouseDown={(event) => event.preventDefault()}
        className="absolute top-full left-0 z-50 mt-1 w-full max-w-xl overflow-hidden rounded-xl border border-neutral-200 bg-white py-1 text-neutral-900 shadow-lg"
      >
        <ul id={listId} role="listbox" aria-label="Search results">
          {entries.map((entry, index) => (
            <li
              key={entry.kind === 'search' ? 'search' : `${entry.kind}:${entry.id}`}
              id={optionId(index)}
              role="option"
              aria-selected={index === shown}
              onMouseEnter={() => setHighlight(index)}
              onClick={() => void choose(entry)}
              className={`flex cursor-pointer items-center gap-3 px-3 py-2 text-sm ${
                index === shown ? 'bg-brand-50' : ''
              }`}
            >
              <EntryContent entry={entry} text={trimmed} hubs={space.hubs} />
            </li>
          ))}
        </ul>
        {error && (
          <p role="alert" className="px-3 py-2 text-sm text-danger-700">
            {error}
          </p>
        )}
      </div>
    </form>
  );
});

/** The icon, label and hint of one entry of the box's list. */
function EntryContent({
  entry,
  text,
  hubs,
}: {
  entry: Entry;
  text: string;
  hubs: readonly { id: string; name: string }[];
}) {
  let icon: ReactNode;
  let label: string;
  let hint = '';
  if (entry.kind === 'search') {
    icon = <Search size={16} />;
    label = `Search messages for "${text}"`;
  } else if (entry.kind === 'person') {
    icon = <User size={16} />;
    label = entry.label;
    hint = 'Start a conversation';
  } else if (isConversation(entry.channel)) {
    icon = <User size={16} />;
    label = entry.label;
    hint = 'Direct message';
  } else {
    icon = isPrivateChannel(entry.channel) ? <Lock size={16} /> : <Hash size={16} />;
    label = `#${entry.label}`;
    hint = hubs.find((hub) => hub.id === entry.channel.hub_id)?.name ?? '';
  }
  return (
    <>
      <span aria-hidden className="shrink-0 text-neutral-500">
        {icon}
      </span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {hint && <span className="shrink-0 text-xs text-neutral-500">{hint}</span>}
    </>
  );
}
