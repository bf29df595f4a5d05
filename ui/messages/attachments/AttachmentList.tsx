import { useCallback, useState } from 'react';
import type { Attachment } from '../timeline/types';
import { attachmentView } from './attachmentKinds';
import { AttachmentTile } from './AttachmentTile';
import { AudioCard } from './AudioCard';
import { FileChip } from './FileChip';
import { ImageViewer } from './ImageViewer';

/** A message's files in order: audio cards, image tiles and file chips. */
export function AttachmentList({ attachments }: { attachments: readonly Attachment[] }) {
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());
  const [viewing, setViewing] = useState<Attachment | null>(null);
  const markFailed = useCallback(
    (id: string) => setFailed((ids) => (ids.has(id) ? ids : new Set([...ids, id]))),
    [],
  );
  return (
    <div className="mt-1 flex flex-wrap items-start gap-2">
      {attachments.map((attachment) => {
        switch (attachmentView(attachment, failed.has(attachment.id))) {
          case 'audio':
            return <AudioCard key={attachment.id} attachment={attachment} />;
          case 'image':
            return (
              <AttachmentTile
                key={attachment.id}
                attachment={attachment}
                onOpen={setViewing}
                onFailed={markFailed}
              />
            );
          case 'file':
            return <FileChip key={attachment.id} attachment={attachment} />;
        }
      })}
      {viewing && <ImageViewer attachment={viewing} onClose={() => setViewing(null)} />}
    </div>
  );
}
