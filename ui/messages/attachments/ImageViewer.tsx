import * as Dialog from '@radix-ui/react-dialog';
import { Download, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { openFile } from '../../foundation/desktop/outside';
import { formatSize } from '../../foundation/shared/formatSize';
import { Spinner } from '../../foundation/shared/Spinner';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Attachment } from '../timeline/types';

/** An image at full size in a dialog, with its name, size and a "Download" button. */
export function ImageViewer(props: { attachment: Attachment; onClose: () => void }) {
  const { attachment } = props;
  const { files } = useTimelineServices();
  const [url, setUrl] = useState<string | null>(null);
  const [broken, setBroken] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const name = attachment.filename || 'image';

  useEffect(() => {
    let current = true;
    files.original(attachment.id).then(
      (address) => current && setUrl(address),
      (thrown: unknown) => current && setError(errorMessage(thrown)),
    );
    return () => {
      current = false;
    };
  }, [files, attachment.id]);

  async function download() {
    setError(null);
    try {
      await openFile(await files.original(attachment.id));
    } catch (thrown) {
      setError(errorMessage(thrown));
    }
  }

  return (
    <Dialog.Root open onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/60" />
        <Dialog.Content className="fixed inset-6 z-50 flex flex-col rounded-2xl bg-white p-4 shadow-xl">
          <div className="mb-3 flex items-start gap-3">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="truncate font-bold">{attachment.filename}</Dialog.Title>
              <Dialog.Description className="text-sm text-neutral-600">
                {formatSize(attachment.size)}
              </Dialog.Description>
            </div>
            <button
              type="button"
              aria-label={`Download ${name}`}
              onClick={() => void download()}
              className="flex items-center gap-1 rounded-lg border border-neutral-300 px-3 py-1.5 text-sm font-semibold hover:bg-neutral-50"
            >
              <Download size={16} /> Download
            </button>
            <Dialog.Close aria-label="Close" className="rounded-lg p-1.5 hover:bg-neutral-100">
              <X size={18} />
            </Dialog.Close>
          </div>
          {error && (
            <p role="alert" className="mb-2 text-sm text-red-700">
              {error}
            </p>
          )}
          <div className="flex min-h-0 flex-1 items-center justify-center">
            {broken ? (
              <p className="text-neutral-700">
                This image can't be shown here. You can still download it.
              </p>
            ) : url ? (
              <img
                src={url}
                alt={attachment.filename}
                onError={() => setBroken(true)}
                className="max-h-full max-w-full object-contain"
              />
            ) : (
              !error && <Spinner size={24} label="Loading image" />
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
