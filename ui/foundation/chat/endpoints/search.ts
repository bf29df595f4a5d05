import { ChatError } from '../ChatError';
import type { SearchHit } from '../records';
import { as, list, nullable, optional, record, text } from '../shape';
import type { Check } from '../shape';

// The message search: the backend's remote procedure `search_messages`, reached through the
// backend library rather than the chat service, its answer checked like every other one.

/** The part of the backend library the search needs: one remote-procedure call. */
export interface RpcClient {
  rpc(name: string, args: Record<string, unknown>): PromiseLike<{ data: unknown; error: unknown }>;
}

/** The named arguments of one search page. */
export interface SearchPageRequest {
  spaceId: string;
  query: string;
  conversationId?: string;
  senderId?: string;
  after?: string;
  before?: string;
  cursor: string | null;
}

/** Rows a page holds at most; a full page means more may follow. */
export const searchPageSize = 50;

/** A `SearchHit`. */
export const searchHitShape: Check<SearchHit> = as<SearchHit>(
  record({
    id: text,
    conversation_id: text,
    conversation_name: optional(text),
    parent_id: optional(text),
    user_id: text,
    sender_name: optional(text),
    created_at: text,
    matched_files: (value, at) => optional(list(text))(value, at) ?? [],
    highlighted: (value, at) => optional(text)(value, at) ?? '',
    next_cursor: text,
  }),
);

/** search_messages: one page of hits, newest first; an absent list counts as empty. */
export async function searchMessages(
  client: RpcClient,
  request: SearchPageRequest,
): Promise<SearchHit[]> {
  let answer: { data: unknown; error: unknown };
  try {
    answer = await client.rpc('search_messages', {
      p_space_id: request.spaceId,
      p_query: request.query,
      p_conversation_id: request.conversationId ?? null,
      p_sender_id: request.senderId ?? null,
      p_after: request.after ?? null,
      p_before: request.before ?? null,
      p_limit: searchPageSize,
      p_cursor: request.cursor,
    });
  } catch {
    throw new ChatError(0, "Can't reach Banterly. Check your connection and try again.");
  }
  if (answer.error) throw new ChatError(400, searchErrorText(answer.error));
  return nullable(list(searchHitShape))(answer.data, 'answer') ?? [];
}

/** The backend's own text of a failed call, when it sent one. */
function searchErrorText(error: unknown): string {
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return 'Something went wrong. Please try again.';
}
