import { Check, Lock, MessageCircle, Paperclip, SendHorizontal } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { listChannelMembers } from '../../foundation/chat/endpoints/channels';
import { Limits } from '../../foundation/shared/Limits';
import { channelInText } from '../../foundation/space/rules/channelLabel';
import { displayName } from '../../foundation/space/rules/displayName';
import { useSpace } from '../../foundation/space/useSpace';
import { UploadList } from '../attachments/UploadList';
import type { UploadQueue } from '../attachments/useUploadQueue';
import { MessageText } from '../format/MessageText';
import { needsPreview } from '../format/needsPreview';
import { PersonAvatar } from '../timeline/PersonAvatar';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Message, MessageDraft } from '../timeline/types';
import type { ScheduledMessage } from '../../foundation/chat/records';
import { replaceEmojiShortcode, type TextAndCaret } from './emojiReplace';
import { GifPicker } from './GifPicker';
import { htmlToMessageText } from './htmlToMessageText';
import { confirmTags, mentionedMemberIds } from './mentionCheck';
import { canSend, emphasisHint, isSendKey } from './sendRules';
import { SuggestionList, type SuggestionItem } from './SuggestionList';
import {
  activeSuggestionList,
  channelQuery,
  emojiQuery,
  emojiRowLabel,
  matchChannels,
  matchEmoji,
  matchPeople,
  moveActiveIndex,
  peopleQuery,
  pickChannel,
  pickEmoji,
  pickPerson,
} from './suggestions';
import { TagConfirmDialog, type TagChoice } from './TagConfirmDialog';
import { appendLine, scheduledText } from '../scheduling/scheduledList';
import { ScheduleButton } from '../scheduling/ScheduleButton';
import { ScheduledBar } from '../scheduling/ScheduledBar';
import { useScheduledMessages } from '../scheduling/useScheduledMessages';
import { withGif, withPaste, withQuote } from './textEdits';

/** A message being edited in the composer, with the actions that end the edit. */
export interface ComposerEdit {
  message: Message;
  onCancel: () => void;
  /** Saves the edit; true on success. */
  onSubmit: (message: Message, text: string, mentionUserIds: string[]) => Promise<boolean>;
}

/** What a conversation gives its composer. */
export interface ComposerSettings {
  placeholder: string;
  onSend: (draft: MessageDraft) => void;
  /** The thread root when the composer answers in a thread, else null. */
  parentId: string | null;
  inThread: boolean;
  editing?: ComposerEdit | null;
  /** A request to quote a message; the counter changes with every request. */
  quoteRequest?: { text: string; counter: number } | null;
  /** The conversation's uploads (dropped files reach them too). */
  uploads?: UploadQueue;
}

const checkFailedText = "Couldn't check who's in this channel. Try again.";
const maxFieldHeight = 200;

/** The message box: suggestions, emoji, paste conversion, preview, mention check and sending. */
export function Composer(props: ComposerSettings & { channelId: string; selfId: string }) {
  const { members, channels } = useSpace();
  const { chat } = useTimelineServices();
  const field = useRef<HTMLTextAreaElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const uploads = props.uploads ?? null;
  const uploadItems = uploads?.items ?? [];
  const [text, setText] = useState('');
  const [caret, setCaret] = useState(0);
  const [activeIndex, setActiveIndex] = useState(0);
  const [dismissed, setDismissed] = useState(false);
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [gifOpen, setGifOpen] = useState(false);
  const [question, setQuestion] = useState<{
    title: string;
    body: string;
    answer: (choice: TagChoice) => void;
  } | null>(null);
  const checking = useRef(false);
  const wantedCaret = useRef<number | null>(null);
  const stash = useRef<string | null>(null);
  const editing = props.editing ?? null;
  const scheduling = useScheduledMessages(props.channelId, props.inThread ? props.parentId : null);

  /** Sets the text and the caret the field should show once it is drawn. */
  function apply(value: TextAndCaret) {
    setText(value.text.slice(0, Limits.messageBody));
    setCaret(value.caret);
    wantedCaret.current = value.caret;
  }

  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(element.scrollHeight, maxFieldHeight)}px`;
    if (wantedCaret.current !== null) {
      element.setSelectionRange(wantedCaret.current, wantedCaret.current);
      wantedCaret.current = null;
    }
  }, [text]);

  // Entering an edit puts the draft aside and shows the message; leaving it brings the draft back.
  const editedId = editing?.message.id ?? null;
  const editedBody = editing?.message.body ?? '';
  useEffect(() => {
    if (editedId === null) return undefined;
    setText((draft) => {
      stash.current = draft;
      return editedBody;
    });
    wantedCaret.current = editedBody.length;
    field.current?.focus();
    return () => {
      setText(stash.current ?? '');
      stash.current = null;
    };
  }, [editedId, editedBody]);

  const quote = props.quoteRequest;
  useEffect(() => {
    if (!quote) return;
    setText((draft) => {
      const next = withQuote(draft, quote.text);
      wantedCaret.current = next.caret;
      return next.text.slice(0, Limits.messageBody);
    });
    field.current?.focus();
  }, [quote]);

  const beforeCaret = text.slice(0, caret);
  const suggestions = useMemo(() => {
    if (dismissed) return { people: [], channels: [], emoji: [] };
    const pq = peopleQuery(beforeCaret);
    const cq = channelQuery(beforeCaret);
    const eq = emojiQuery(beforeCaret);
    return {
      people: pq === null ? [] : matchPeople(pq, members, props.selfId),
      channels: cq === null ? [] : matchChannels(cq, channels),
      emoji: eq === null ? [] : matchEmoji(eq),
    };
  }, [dismissed, beforeCaret, members, channels, props.selfId]);
  const active = activeSuggestionList(
    suggestions.people.length,
    suggestions.channels.length,
    suggestions.emoji.length,
  );
  const activeChoice = Math.min(activeIndex, Math.max(0, active.count - 1));

  function pick(index: number) {
    const value = { text, caret };
    if (active.list === 'people') {
      const person = suggestions.people[index];
      if (person) apply(pickPerson(value, displayName(person.user)));
      setDismissed(true);
    } else if (active.list === 'channels') {
      const channel = suggestions.channels[index];
      if (channel?.name) apply(pickChannel(value, channel.name));
    } else if (active.list === 'emoji') {
      const emoji = suggestions.emoji[index];
      if (emoji) apply(pickEmoji(value, emoji.emoji));
    }
    field.current?.focus();
  }

  function change(next: string, selectionEnd: number) {
    setDismissed(false);
    setActiveIndex(0);
    const replaced = replaceEmojiShortcode(next, selectionEnd);
    if (replaced) apply(replaced);
    else {
      setText(next);
      setCaret(selectionEnd);
    }
  }

  const channel = channels.find((candidate) => candidate.id === props.channelId) ?? null;

  /** Asks the channel's members and, when needed, the person sending; answers ids or "no". */
  async function checkMentions(body: string): Promise<string[] | 'no'> {
    if (checking.current || question) return 'no';
    setNotice(null);
    checking.current = true;
    field.current?.blur();
    try {
      const ids = mentionedMemberIds(body, members);
      return await confirmTags(ids, channel?.kind ?? null, {
        channelMemberIds: async () => {
          const people = await listChannelMembers(chat, props.channelId);
          return people.map((person) => person.id);
        },
        ask: (texts) =>
          new Promise<TagChoice>((resolve) =>
            setQuestion({
              ...texts,
              answer: (choice) => {
                setQuestion(null);
                resolve(choice);
              },
            }),
          ),
        profilesById: new Map(members.map((member) => [member.user.id, member.user])),
        channelRunningName: channel ? channelInText(channel) : null,
      });
    } catch {
      setNotice(checkFailedText);
      return 'no';
    } finally {
      checking.current = false;
      field.current?.focus();
    }
  }

  const sendable = canSend({ text, editing: editing !== null, saving, uploads: uploadItems });

  async function submit() {
    if (!sendable) return;
    const body = text.trim();
    const ids = await checkMentions(body);
    if (ids === 'no') return;
    if (editing) {
      setSaving(true);
      const saved = await editing.onSubmit(editing.message, body, ids);
      setSaving(false);
      if (saved) editing.onCancel();
      return;
    }
    props.onSend({ body, mentionUserIds: ids, attachments: uploads?.ready ?? [] });
    apply({ text: '', caret: 0 });
    uploads?.clear();
  }

  /** Puts text back after the draft (on a new line), with the caret at its end. */
  function putBack(addition: string) {
    setText((draft) => {
      const next = appendLine(draft, addition).slice(0, Limits.messageBody);
      wantedCaret.current = next.length;
      return next;
    });
    field.current?.focus();
  }

  async function scheduleAt(time: Date) {
    const body = text.trim();
    if (!body || editing) return;
    const ids = await checkMentions(body);
    if (ids === 'no') return;
    apply({ text: '', caret: 0 });
    if (!(await scheduling.schedule(body, ids, time))) putBack(body);
  }

  async function editScheduled(entry: ScheduledMessage) {
    if (await scheduling.remove(entry.id)) putBack(scheduledText(entry));
  }

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    const composing = event.nativeEvent.isComposing;
    if (active.count > 0 && !composing) {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        setActiveIndex(
          moveActiveIndex(activeChoice, event.key === 'ArrowDown' ? 1 : -1, active.count),
        );
        return;
      }
      if (event.key === 'Enter' || event.key === 'Tab') {
        event.preventDefault();
        pick(activeChoice);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        setDismissed(true);
        return;
      }
    }
    if (event.key === 'Escape' && editing) {
      event.preventDefault();
      editing.onCancel();
      return;
    }
    if (
      isSendKey({
        key: event.key,
        shiftKey: event.shiftKey,
        isComposing: composing,
        keyCode: event.nativeEvent.keyCode,
      })
    ) {
      event.preventDefault();
      void submit();
    }
  }

  const trimmed = text.trim();
  const hint = emphasisHint(text, editing !== null, props.inThread);
  const memberNames = useMemo(() => members.map((member) => displayName(member.user)), [members]);

  const lists: Record<'people' | 'channels' | 'emoji', { title: string; items: SuggestionItem[] }> =
    {
      people: {
        title: 'People you can mention',
        items: suggestions.people.map((member) => {
          const name = displayName(member.user);
          return {
            key: member.user.id,
            label: `Mention ${name}`,
            content: (
              <>
                <PersonAvatar name={name} url={member.user.avatar_url} size="xs" />
                {name}
              </>
            ),
          };
        }),
      },
      channels: {
        title: 'Channels you can tag',
        items: suggestions.channels.map((candidate) => ({
          key: candidate.id,
          label: `Tag ${candidate.name ?? ''}`,
          content: (
            <>
              {candidate.kind === 'private' ? <Lock size={14} /> : <MessageCircle size={14} />}
              {candidate.name}
            </>
          ),
        })),
      },
      emoji: {
        title: 'Emoji',
        items: suggestions.emoji.map((entry) => ({
          key: entry.emoji,
          label: emojiRowLabel(entry.name),
          content: (
            <>
              <span>{entry.emoji}</span>
              <span className="text-neutral-600">:{entry.name}:</span>
            </>
          ),
        })),
      },
    };

  return (
    <div className="border-t border-neutral-200 px-4 pt-2 pb-3">
      {active.list && (
        <SuggestionList
          title={lists[active.list].title}
          items={lists[active.list].items}
          activeIndex={activeChoice}
          onPick={pick}
        />
      )}
      {!editing && uploads && (
        <UploadList items={uploads.items} onRetry={uploads.retry} onRemove={uploads.remove} />
      )}
      {editing && (
        <div className="mb-1 flex items-center justify-between text-sm">
          <span className="font-semibold">Editing message</span>
          <button type="button" onClick={editing.onCancel} className="hover:underline">
            Cancel
          </button>
        </div>
      )}
      {hint && (
        <p className="mb-1 flex items-center gap-2 text-xs text-neutral-700">
          <span aria-hidden className="size-2 rounded-full bg-amber-500" />
          {hint}
        </p>
      )}
      {trimmed && needsPreview(trimmed) && (
        <section
          aria-label="Preview"
          className="mb-2 max-h-40 overflow-y-auto rounded-xl border border-neutral-200 px-3 py-2"
        >
          <p className="mb-1 text-xs font-semibold text-neutral-600">Preview</p>
          <MessageText body={trimmed} mentionNames={memberNames} />
        </section>
      )}
      {notice && (
        <p role="alert" className="mb-1 text-sm text-danger-600">
          {notice}
        </p>
      )}
      {scheduling.error && (
        <div role="alert" className="mb-1 flex items-center gap-3 text-sm text-danger-600">
          <span className="flex-1">{scheduling.error}</span>
          <button type="button" onClick={scheduling.clearError} className="font-semibold underline">
            Dismiss
          </button>
        </div>
      )}
      {!editing && (
        <ScheduledBar
          scheduled={scheduling.scheduled}
          onEdit={(entry) => void editScheduled(entry)}
          onDelete={(entry) => void scheduling.remove(entry.id)}
        />
      )}
      {uploads?.pickError && (
        <p role="alert" className="mb-1 text-sm text-danger-600">
          {uploads.pickError}
        </p>
      )}
      <div className="flex items-end gap-2 rounded-2xl border border-neutral-300 px-3 py-2">
        <textarea
          ref={field}
          rows={1}
          value={text}
          maxLength={Limits.messageBody}
          placeholder={props.placeholder}
          aria-label={props.placeholder}
          onChange={(event) => change(event.target.value, event.target.selectionEnd)}
          onSelect={(event) => setCaret(event.currentTarget.selectionEnd)}
          onKeyDown={onKeyDown}
          onPaste={(event) => {
            const pasted = Array.from(event.clipboardData.files ?? []);
            if (pasted.length > 0 && uploads && !editing) {
              event.preventDefault();
              uploads.addFiles(pasted);
              return;
            }
            const html = event.clipboardData.getData('text/html');
            const converted = html ? htmlToMessageText(html) : null;
            if (!converted) return;
            event.preventDefault();
            const target = event.currentTarget;
            setDismissed(false);
            setActiveIndex(0);
            apply(withPaste(text, target.selectionStart, target.selectionEnd, converted));
          }}
          style={{ maxHeight: maxFieldHeight }}
          className="min-h-6 flex-1 resize-none bg-transparent text-[15px] outline-none"
        />
        {!editing && uploads && (
          <>
            <button
              type="button"
              aria-label="Attach a file"
              onClick={() => chooser.current?.click()}
              className="rounded-md p-1 text-neutral-700 hover:bg-neutral-100"
            >
              <Paperclip size={18} />
            </button>
            <input
              ref={chooser}
              type="file"
              multiple
              hidden
              data-testid="attach-files"
              onChange={(event) => {
                const chosen = [...(event.target.files ?? [])];
                // Cleared so that choosing the same file again is a change too.
                event.target.value = '';
                if (chosen.length > 0) uploads.addFiles(chosen);
              }}
            />
          </>
        )}
        {!editing && (
          <button
            type="button"
            aria-label="Add a GIF"
            onClick={() => setGifOpen(true)}
            className="rounded-md px-1.5 text-xs font-bold text-neutral-700 hover:bg-neutral-100"
          >
            GIF
          </button>
        )}
        {!editing && (
          <ScheduleButton
            available={trimmed !== ''}
            uploadsListed={uploadItems.length > 0}
            onChoose={(time) => void scheduleAt(time)}
          />
        )}
        <button
          type="button"
          aria-label={editing ? 'Save edit' : 'Send message'}
          disabled={!sendable}
          onClick={() => void submit()}
          className={`rounded-lg p-1.5 ${sendable ? 'bg-brand-600 text-white hover:bg-brand-700' : 'text-neutral-400'}`}
        >
          {editing ? <Check size={18} /> : <SendHorizontal size={18} />}
        </button>
      </div>
      <GifPicker
        open={gifOpen}
        onClose={() => setGifOpen(false)}
        onPick={(gif) => {
          apply(withGif(text, gif.full.url));
          field.current?.focus();
        }}
      />
      {question && (
        <TagConfirmDialog title={question.title} body={question.body} onChoose={question.answer} />
      )}
    </div>
  );
}
