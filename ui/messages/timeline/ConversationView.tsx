import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type DragEvent,
  type ReactNode,
} from 'react';
import { FlatList, View, type FlatListHandle } from 'react-native-web';
import { markStartup } from '../../foundation/boot/startupMarks';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { ErrorBanner } from '../../foundation/shared/ErrorBanner';
import { Spinner } from '../../foundation/shared/Spinner';
import { displayName } from '../../foundation/space/rules/displayName';
import { useSpace } from '../../foundation/space/useSpace';
import type { ViewAbilities, Viewer } from '../actions/actionRules';
import { useMessageActions } from '../actions/useMessageActions';
import { droppedFiles, carriesFiles } from '../attachments/dropFiles';
import { useUploadQueue } from '../attachments/useUploadQueue';
import { Composer, type ComposerSettings } from '../composer/Composer';
import { defaultGifHost } from '../format/gifAddress';
import { quoteText } from '../format/quoteText';
import { CellMeasurer } from './cellMeasurer';
import { ListCell, ListCellContext } from './ListCell';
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
  /** Drops a failed message for good; without it failed rows offer only "Retry". */
  onDiscard?: (item: PendingMessage) => void;
  /** The message above which the "New" divider goes: the first one that arrived unread. */
  firstUnreadId?: string | null;
  onOpenThread?: (messageId: string) => void;
  setMessages: (change: (list: Message[]) => Message[]) => void;
  focusRequest?: FocusRequest | null;
}) {
  const { spaceId, members, role } = useSpace();
  // The rows get callbacks that stay the same while the parent redraws (it passes fresh ones), so
  // that mounted rows are not drawn again for nothing.
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });
  const list = useRef<FlatListHandle>(null);
  const [cells] = useState(() => ({ measurer: new CellMeasurer(), inverted: true }));
  useEffect(() => () => cells.measurer.disconnect(), [cells]);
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
  const setMessages = useCallback(
    (change: (list: Message[]) => Message[]) => latest.current.setMessages(change),
    [],
  );
  const actions = useMessageActions(props.selfId, setMessages);
  const uploads = useUploadQueue(props.channelId);
  const [dragging, setDragging] = useState(false);
  const [editing, setEditing] = useState<Message | null>(null);
  const [quote, setQuote] = useState<{ text: string; counter: number } | null>(null);
  const [deleting, setDeleting] = useState<Message | null>(null);
  const opensThreads = Boolean(props.onOpenThread);
  const onOpenThread = useMemo(
    () =>
      opensThreads ? (messageId: string) => latest.current.onOpenThread?.(messageId) : undefined,
    [opensThreads],
  );
  const onRetry = useCallback((item: PendingMessage) => latest.current.onRetry(item), []);
  const discards = Boolean(props.onDiscard);
  const onDiscard = useMemo(
    () => (discards ? (item: PendingMessage) => latest.current.onDiscard?.(item) : undefined),
    [discards],
  );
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
    () => ({ canReact: props.canReact, opensThreads, hasComposer }),
    [props.canReact, opensThreads, hasComposer],
  );
  const showsRows = !props.loading && props.rows.length > 0;
  useEffect(() => {
    if (showsRows) markStartup('timeline');
  }, [showsRows]);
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
        firstUnread: props.firstUnreadId != null && row.key === props.firstUnreadId,
      })),
    [props.rows, props.selfId, props.firstUnreadId],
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
    <ListCellContext.Provider value={cells}>
      <FlatList
        ref={list}
        inverted
        data={layout}
        CellRendererComponent={ListCell}
        keyExtractor={(item) => item.row.key}
        extraData={focused}
        initialNumToRender={20}
        // Three screens either side of the visible one: the same work per scrolled message as a
        // wider window, and a third fewer rows (and their memory) kept mounted.
        windowSize={7}
        // Rows enter in batches of five: a frame that mounted a batch of ten (about 150 elements)
        // was the one that ran over 50 ms on a busy machine; the same rows mount in all.
        maxToRenderPerBatch={5}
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
          // A failed load says so above the list; "Nothing here yet" would claim the history is gone.
          props.error ? null : (
            // A primitive view: the list hands its empty block a style of its own (the inversion).
            <View style={{ flex: 1 }}>
              <div className="flex flex-1 flex-col items-center justify-center py-16 text-center">
                <p className="font-bold">{props.emptyTitle}</p>
                <p className="text-sm text-neutral-600">{props.emptyBody}</p>
              </div>
            </View>
          )
        }
        style={{ flex: 1 }}
        renderItem={({ item }) => {
          const { row } = item;
          const authorId = row.kind === 'sent' ? row.message.user_id : props.selfId;
          return (
            <MessageRow
              row={row}
              dayLabel={item.dayLabel}
              firstUnread={item.firstUnread}
              grouped={item.grouped}
              authorName={row.kind === 'sent' ? nameOf(authorId) : ownName}
              authorAvatarUrl={avatars.get(authorId)}
              mentionNames={memberNames}
              nameOf={nameOf}
              focused={focused === row.key}
              onOpenProfile={setProfileOf}
              onMentionPress={onMentionPress}
              onRetry={onRetry}
              onDiscard={onDiscard}
              onOpenThread={onOpenThread}
              viewer={viewer}
              abilities={abilities}
              handlers={handlers}
            />
          );
        }}
      />
    </ListCellContext.Provider>
  );

  const dropTarget = props.composer
    ? {
        onDragEnter: (event: DragEvent) => {
          if (!carriesFiles(event.dataTransfer)) return;
          event.preventDefault();
          setDragging(true);
        },
        onDragOver: (event: DragEvent) => {
          if (!carriesFiles(event.dataTransfer)) return;
          event.preventDefault();
          event.dataTransfer.dropEffect = 'copy';
          setDragging(true);
        },
        onDragLeave: (event: DragEvent) => {
          const next = event.relatedTarget as Node | null;
          if (!next || !event.currentTarget.contains(next)) setDragging(false);
        },
        onDrop: (event: DragEvent) => {
          if (!carriesFiles(event.dataTransfer)) return;
          event.preventDefault();
          setDragging(false);
          const files = droppedFiles(event.dataTransfer);
          if (files.length > 0) uploads.addFiles(files);
        },
      }
    : {};

  return (
    <div className="relative flex min-h-0 flex-1 flex-col" {...dropTarget}>
      {dragging && (
        <div className="pointer-events-none absolute inset-2 z-30 flex items-center justify-center rounded-2xl border-2 border-dashed border-sky-500 bg-sky-50/90 text-lg font-semibold text-sky-900">
          Drop files to attach
        </div>
      )}
      {props.error && (
        <ErrorBanner message={props.error} onRetry={props.onRetryLoad} className="mx-4 mt-2" />
      )}
      {actions.error && (
        <ErrorBanner
          message={actions.error}
          onDismiss={() => actions.setError(null)}
          className="mx-4 mt-2"
        />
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
          uploads={uploads}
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
