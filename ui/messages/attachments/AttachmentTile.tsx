import { useEffect, useState } from 'react';
import { formatSize } from '../../foundation/shared/formatSize';
import { Spinner } from '../../foundation/shared/Spinner';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Attachment } from '../timeline/types';
import { tileSize } from './attachmentKinds';

/** An image as a tile of its thumbnail, cropped to fill; pressing it opens the viewer. */
export function AttachmentTile(props: {
  attachment: Attachment;
  onOpen: (attachment: Attachment) => void;
  /** The thumbnail can't be shown (given the attachment's id): the list shows a file chip. */
  onFailed: (attachmentId: string) => void;
}) {
  const { attachment, onFailed } = props;
  const { files } = useTimelineServices();
  const { width, height } = tileSize(attachment);
  const [url, setUrl] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    const pixels = Math.round(width * (window.devicePixelRatio || 1));
    files.thumbnail(attachment.id, pixels).then(
      (address) => current && setUrl(address),
      () => current && onFailed(attachment.id),
    );
    return () => {
      current = false;
    };
  }, [files, attachment.id, width, onFailed]);

  return (
    <button
      type="button"
      aria-label={`Open ${attachment.filename}, ${formatSize(attachment.size)}`}
      onClick={() => props.onOpen(attachment)}
      style={{ width, height }}
      className="flex items-center justify-center overflow-hidden rounded-xl border border-neutral-200 bg-neutral-100 focus-visible:outline-2 focus-visible:outline-sky-600"
    >
      {url ? (
        <img
          src={url}
          alt=""
          className="size-full object-cover"
          onError={() => {
            files.forget(attachment.id);
            onFailed(attachment.id);
          }}
        />
      ) : (
        <Spinner label="Loading preview" />
      )}
    </button>
  );
}
