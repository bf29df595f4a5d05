import { useCallback, useEffect, useRef, useState } from 'react';
import { deleteAttachment } from '../../foundation/chat/endpoints/files';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { makeUuid } from '../timeline/pending';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Attachment } from '../timeline/types';
import { isTooLarge, prepareFile, uploadTexts } from './prepareFile';
import {
  admitFiles,
  isBlocked,
  isBusy,
  newEntry,
  patchEntry,
  readyAttachments,
  type UploadEntry,
} from './uploadQueue';

/** The composer's uploads for one channel. */
export interface UploadQueue {
  items: UploadEntry[];
  ready: Attachment[];
  busy: boolean;
  blocked: boolean;
  pickError: string | null;
  setPickError: (error: string | null) => void;
  addFiles: (files: readonly File[]) => void;
  retry: (localId: string) => void;
  remove: (localId: string) => void;
  /** Forgets every entry without deleting uploads: they now belong to the sent message. */
  clear: () => void;
}

/**
 * Prepares and uploads each added file on its own, all at once; an entry removed while it
 * uploads has its upload deleted when that ends.
 */
export function useUploadQueue(channelId: string): UploadQueue {
  const { chat, upload, codec } = useTimelineServices();
  const [items, setItems] = useState<UploadEntry[]>([]);
  const [pickError, setPickError] = useState<string | null>(null);
  const latest = useRef<UploadEntry[]>([]);
  const removed = useRef(new Set<string>());
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const change = useCallback((next: (list: UploadEntry[]) => UploadEntry[]) => {
    setItems((list) => {
      const changed = next(list);
      latest.current = changed;
      return changed;
    });
  }, []);

  const run = useCallback(
    async (localId: string, file: File) => {
      const patch = (fields: Partial<UploadEntry>) =>
        change((list) => patchEntry(list, localId, fields));
      patch({ status: 'preparing', progress: 0, error: undefined });
      try {
        const prepared = await prepareFile(file, codec);
        if (isTooLarge(prepared)) throw new Error(uploadTexts.tooLarge);
        patch({ status: 'uploading', name: prepared.name, size: prepared.size });
        const attachment = await upload(channelId, prepared, (progress) => patch({ progress }));
        if (removed.current.has(localId) || !alive.current) {
          // Nobody will send it: take it off the service again.
          void deleteAttachment(chat, attachment.id).catch(() => undefined);
          return;
        }
        patch({ status: 'done', progress: 1, attachment, attachmentId: attachment.id });
      } catch (thrown) {
        patch({ status: 'failed', error: errorMessage(thrown) });
      }
    },
    [change, codec, upload, channelId, chat],
  );

  const addFiles = useCallback(
    (files: readonly File[]) => {
      const { kept, pickError: notice } = admitFiles(latest.current.length, files);
      setPickError(notice);
      const added = kept.map((file) => newEntry(makeUuid(), file));
      change((list) => [...list, ...added]);
      for (const entry of added) void run(entry.localId, entry.file);
    },
    [change, run],
  );

  const retry = useCallback(
    (localId: string) => {
      const entry = latest.current.find((item) => item.localId === localId);
      if (entry) void run(localId, entry.file);
    },
    [run],
  );

  const remove = useCallback(
    (localId: string) => {
      removed.current.add(localId);
      const entry = latest.current.find((item) => item.localId === localId);
      if (entry?.attachmentId && entry.status !== 'preparing' && entry.status !== 'uploading') {
        void deleteAttachment(chat, entry.attachmentId).catch(() => undefined);
      }
      change((list) => list.filter((item) => item.localId !== localId));
    },
    [change, chat],
  );

  const clear = useCallback(() => change(() => []), [change]);

  return {
    items,
    ready: readyAttachments(items),
    busy: isBusy(items),
    blocked: isBlocked(items),
    pickError,
    setPickError,
    addFiles,
    retry,
    remove,
    clear,
  };
}
