import { FileText, Music } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { openFile } from '../../foundation/desktop/outside';
import { formatSize } from '../../foundation/shared/formatSize';
import { Spinner } from '../../foundation/shared/Spinner';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Attachment } from '../timeline/types';
import { isAudio } from './attachmentKinds';

/** A file that is not shown inline: its name and size; pressing it opens the file outside. */
export function FileChip({ attachment }: { attachment: Attachment }) {
  const { files } = useTimelineServices();
  const [opening, setOpening] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const size = formatSize(attachment.size);

  async function open() {
    setOpening(true);
    setError(null);
    try {
      await openFile(await files.original(attachment.id));
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setOpening(false);
    }
  }

  return (
    <div>
      <button
        type="button"
        aria-label={`Open ${attachment.filename}, ${size}`}
        onClick={() => void open()}
        disabled={opening}
        className="flex max-w-80 items-center gap-2 rounded-lg border border-neutral-200 bg-white px-3 py-2 text-left hover:border-neutral-400 focus-visible:outline-2 focus-visible:outline-sky-600"
      >
        {isAudio(attachment) ? <Music size={20} /> : <FileText size={20} />}
        <span className="min-w-0 flex-1">
          <span className="block truncate text-sm font-semibold">{attachment.filename}</span>
          <span className="block text-xs text-neutral-600">{size}</span>
        </span>
        {opening && <Spinner label="Opening" />}
      </button>
      {error && (
        <p role="alert" className="mt-1 text-sm text-red-700">
          {error}
        </p>
      )}
    </div>
  );
}
