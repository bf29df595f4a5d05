import { RotateCw, X } from 'lucide-react';
import { formatSize } from '../../foundation/shared/formatSize';
import type { UploadEntry } from './uploadQueue';

/** The composer's uploads: each with its progress, "Ready" with its size, or its failure. */
export function UploadList(props: {
  items: readonly UploadEntry[];
  onRetry: (localId: string) => void;
  onRemove: (localId: string) => void;
}) {
  if (props.items.length === 0) return null;
  return (
    <ul aria-label="Files to send" className="mb-2 flex flex-col gap-1">
      {props.items.map((item) => (
        <li
          key={item.localId}
          className="flex items-center gap-3 rounded-lg border border-neutral-200 px-3 py-1.5 text-sm"
        >
          <span className="min-w-0 flex-1 truncate font-semibold">{item.name}</span>
          {item.status === 'failed' ? (
            <>
              <span role="alert" className="text-red-700">
                {item.error}
              </span>
              <button
                type="button"
                aria-label={`Retry uploading ${item.name}`}
                onClick={() => props.onRetry(item.localId)}
                className="flex items-center gap-1 font-semibold hover:underline"
              >
                <RotateCw size={14} /> Retry
              </button>
            </>
          ) : item.status === 'done' ? (
            <span className="text-neutral-600">
              {item.size ? `Ready, ${formatSize(item.size)}` : 'Ready'}
            </span>
          ) : (
            <progress
              aria-label={`Uploading ${item.name}`}
              max={100}
              value={Math.round(item.progress * 100)}
              className="h-1.5 w-28"
            />
          )}
          <button
            type="button"
            aria-label={`Remove ${item.name}`}
            onClick={() => props.onRemove(item.localId)}
            className="rounded p-0.5 hover:bg-neutral-100"
          >
            <X size={14} />
          </button>
        </li>
      ))}
    </ul>
  );
}
