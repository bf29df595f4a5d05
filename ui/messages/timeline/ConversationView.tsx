import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { FlatList, View, type FlatListHandle } from 'react-native-web';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { Spinner } from '../../foundation/shared/Spinner';
import { displayName } from '../../foundation/space/rules/displayName';
import { useSpace } from '../../foundation/space/useSpace';
import type { ViewAbilities, Viewer } from '../actions/actionRules';
import { useMessageActions } from '../actions/useMessageActions';
import { Composer, type ComposerSettings } from '../composer/Composer';
import { defaultGifHost } from '../format/gifAddress';
import { quoteText } from '../format/quoteText';
import { MessageRow, type RowHandlers } from './MessageRow';
import { ProfileSheet } from './ProfileSheet';
import { pendingAuthorName } from './authorNames';
import { dayLabel, isGroupedWithOlder, rowTime, showsDaySeparator } from './rows';
import type { Message, PendingMessage, TimelineRow } from './types';
import { useAuthorNames } from './useAuthorNames';

/** A request to bring one message into view; a new key repeats a request for the same message. */
export interface FocusRequest {
  messageId: string;
  key: string;
}

/** How long a jumped-to row stays tinted. */
const focusTintMs = 2000;

/** The list, notices and composer shared by a channel and a thread. */
export function ConversationView(props: {
  channelId: string;
  selfId: string;
  rows: readonly TimelineRow[];
  loading: boolean;
  loadingLabel: string;
  error: string | null;
  onRetryLoad: () => void;
  aboveList?: ReactNode;
  emptyTitle: string;
  emptyBody: string;
  loadingMore: boolean;
  onEndReached: () => void;
  aboveComposer?: ReactNode;
  composer: ComposerSettings | null;
  canReact: boolean;
  onRetry: (item: PendingMessage) => void;
  onOpenThread?: (messageId: string) => void;
  setMessages: (change: (list: Message[]) => Message[]) => void;
  focusRequest?: FocusRequest | null;
}) {
  const { spaceId, members, role } = useSpace();
  const list = useRef<FlatListHandle>(null);
  const [profileOf, setProfileOf] = useState<string | null>(null);
  const [focused, setFocused] = useState<string | null>(null);
  const nameOf = useAuthorNames(spaceId, members, props.rows);
  const memberNames = useMemo(() => members.map((member) => displayName(member.user)), [members]);
  const selfMember = members.find((member) => member.user.id === props.selfId);
  const ownName = pendingAuthorName(selfMember ? displayName(selfMember.user) : undefined);
  const avatars = useMemo(
    () => new Map(members.map((member) => [member.user.id, member.user.avatar_url])),
    [members],
  );
  const actions = useMessageActions(props.selfId, props.setMessages);
  const [editing, setEditing] = useState<Message | null>(null);
  const [quote, setQuote] = useState<{ text: string; counter: number } | null>(null);
  const [deleting, setDeleting] = useState<Message | null>(null);
  const { onOpenThread } = props;
  const { toggleReaction, setError: setActionError } = actions;
  const handlers = useMemo<RowHandlers>(
    () => ({
      react: toggleReaction,
      reply: (messageId) => onOpenThread?.(messageId),
      quote: (message, authorName) =>
        setQuote((last) => ({
          text: quoteText(authorName, message.body, defaultGifHost),
          counter: (last?.counter ?? 0) + 1,
        })),
      edit: (message) => {
        setActionError(null);
        setEditing(message);
      },
      delete: setDeleting,
    }),
    [toggleReaction, onOpenThread, setActionError],
  );
  const viewer = useMemo<Viewer>(() => {
    const roles = new Map(members.map((member) => [member.user.id, member.role]));
    return { selfId: props.selfId, selfRole: role, roleOf: (id) => roles.get(id) ?? null };
  }, [members, role, props.selfId]);
  const hasComposer = props.composer !== null;
  const abilities = useMemo<ViewAbilities>(
    () => ({ canReact: props.canReact, opensThreads: Boolean(onOpenThread), hasComposer }),
    [props.canReact, onOpenThread, hasComposer],
  );
  const rowsRef = useRef(props.rows);
  useEffect(() => {
    rowsRef.current = props.rows;
  });

  const onMentionPress = useCallback(
    (name: string) => {
      const member = members.find((candidate) => displayName(candidate.user) === name);
      if (member) setProfileOf(member.user.id);
    },
    [members],
  );

  const layout = useMemo(
    () =>
      props.rows.map((row, index) => ({
        row,
        dayLabel: showsDaySeparator(props.rows, index) ? dayLabel(rowTime(row)) : null,
        grouped: isGroupedWithOlder(props.rows, index, props.selfId),
      })),
    [props.rows, props.selfId],
  );

  const scrollTo = useCallback((messageId: string, animated: boolean) => {
    const index = rowsRef.current.findIndex((row) => row.key === messageId);
    if (index >= 0) list.current?.scrollToIndex({ index, animated, viewPosition: 0.5 });
  }, []);

  const focusKey = props.focusRequest?.key;
  const focusId = props.focusRequest?.messageId;
  useEffect(() => {
    if (!focusKey || !focusId) return undefined;
    scrollTo(focusId, true);
    const tint = window.setTimeout(() => setFocused(focusId), 0);
    const untint = window.setTimeout(() => setFocused(null), focusTintMs);
    return () => {
      window.clearTimeout(tint);
      window.clearTimeout(untint);
    };
  }, [focusKey, focusId, scrollTo]);

  const content = props.loading ? (
    <div className="flex flex-1 items-center justify-center">
      <Spinner size={24} label={props.loadingLabel} />
    </div>
  ) : (
    <FlatList
      ref={list}
      inverted
      data={layout}
      keyExtractor={(item) => item.row.key}
      extraData={focused}
      initialNumToRender={20}
      windowSize={11}
      onEndReachedThreshold={0.4}
      onEndReached={props.onEndReached}
      onScrollToIndexFailed={(info) => {
        // Rows not measured yet: jump near the row, then scroll to it once it has been drawn.
        list.current?.scrollToOffset({
          offset: info.averageItemLength * info.index,
          animated: false,
        });
        const id = rowsRef.current[info.index]?.key;
        window.setTimeout(() => {
          if (id && rowsRef.current.some((row) => row.key === id)) scrollTo(id, true);
        }, 100);
      }}
      ListFooterComponent={
        props.loadingMore ? (
          <div className="flex justify-center py-3">
            <Spinner label="Loading older messages" />
          </div>
        ) : null
      }
      ListEmptyComponent={
        // A primitive view: the list hands its empty block a style of its own (the inversion).
        <View style={{ flex: 1 }}>
          <div className="flex flex-1 flex-col items-center justify-center py-16 text-center">
            <p className="font-bold">{props.emptyTitle}</p>
            <p className="text-sm text-neutral-600">{props.emptyBody}</p>
          </div>
        </View>
      }
      style={{ flex: 1 }}
      renderItem={({ item }) => {
        const { row } = item;
        const authorId = row.kind === 'sent' ? row.message.user_id : props.selfId;
        return (
          <MessageRow
            row={row}
            dayLabel={item.dayLabel}
            grouped={item.grouped}
            authorName={row.kind === 'sent' ? nameOf(authorId) : ownName}
            authorAvatarUrl={avatars.get(authorId)}
            mentionNames={memberNames}
            nameOf={nameOf}
            focused={focused === row.key}
            onOpenProfile={setProfileOf}
            onMentionPress={onMentionPress}
            onRetry={props.onRetry}
            onOpenThread={props.onOpenThread}
            viewer={viewer}
            abilities={abilities}
            handlers={handlers}
          />
        );
      }}
    />
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {props.error && (
        <div role="alert" className="flex items-center gap-3 bg-red-50 px-5 py-2 text-sm">
          <span className="flex-1">{props.error}</span>
          <button type="button" onClick={props.onRetryLoad} className="font-semibold underline">
            Retry
          </button>
        </div>
      )}
      {actions.error && (
        <div role="alert" className="flex items-center gap-3 bg-red-50 px-5 py-2 text-sm">
          <span className="flex-1">{actions.error}</span>
          <button
            type="button"
            onClick={() => actions.setError(null)}
            className="font-semibold underline"
          >
            Dismiss
          </button>
        </div>
      )}
      {props.aboveList}
      {content}
      {props.aboveComposer}
      {props.composer && (
        <Composer
          {...props.composer}
          channelId={props.channelId}
          selfId={props.selfId}
          editing={
            editing && {
              message: editing,
              onCancel: () => setEditing(null),
              onSubmit: actions.edit,
            }
          }
          quoteRequest={quote}
        />
      )}
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete this message?"
        text="Its attachments are deleted too. Replies stay. This can't be undone."
        confirmLabel="Delete message"
        onConfirm={() => deleting && actions.remove(deleting)}
      />
      {profileOf && (
        <ProfileSheet
          userId={profileOf}
          selfId={props.selfId}
          fallbackName={nameOf(profileOf)}
          onClose={() => setProfileOf(null)}
        />
      )}
    </div>
  );
}
