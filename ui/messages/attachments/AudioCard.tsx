import { Music, Play } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { formatSize } from '../../foundation/shared/formatSize';
import { Spinner } from '../../foundation/shared/Spinner';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Attachment } from '../timeline/types';

/** An audio file: its name and size and a play button that turns into a player. */
export function AudioCard({ attachment }: { attachment: Attachment }) {
  const { files } = useTimelineServices();
  const [url, setUrl] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function play() {
    setLoading(true);
    setError(null);
    try {
      setUrl(await files.original(attachment.id));
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setLoading(false);
    }
  }

  return (
    <div className="w-80 max-w-full rounded-lg border border-neutral-200 bg-white px-3 py-2">
      <div className="flex items-center gap-2">
        <Music size={20} />
        <span className="min-w-0 flex-1">
          <span className="block truncate text-sm font-semibold">{attachment.filename}</span>
          <span className="block text-xs text-neutral-600">{formatSize(attachment.size)}</span>
        </span>
        {!url && (
          <button
            type="button"
            aria-label={`Play ${attachment.filename}`}
            onClick={() => void play()}
            disabled={loading}
            className="rounded-full bg-neutral-900 p-1.5 text-white focus-visible:outline-2 focus-visible:outline-sky-600"
          >
            {loading ? <Spinner /> : <Play size={14} />}
          </button>
        )}
      </div>
      {url && (
        <audio
          src={url}
          controls
          autoPlay
          className="mt-2 w-full"
          onError={() => {
            setUrl(null);
            setError("That file can't be played here.");
          }}
        />
      )}
      {error && (
        <p role="alert" className="mt-1 text-sm text-red-700">
          {error}
        </p>
      )}
    </div>
  );
}
