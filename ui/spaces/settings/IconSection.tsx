import { Camera } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { attachPictureDrop } from '../../foundation/account/attachPictureDrop';
import { makeSquarePicture } from '../../foundation/account/makeSquarePicture';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { spaceColourCss } from '../../foundation/shell/spaceColourCss';
import { initialsOf } from '../../foundation/space/rules/initialsOf';
import type { Space } from '../../foundation/space/types';
import { secondaryButton, sectionHeading } from '../common/styles';

/** The space's icon tile: choose or drop a picture, or remove the icon. */
export function IconSection(props: {
  space: Space | null;
  /** Sends a JPEG data URL, or null to remove the icon, and reloads the space. */
  onChange: (dataUrl: string | null) => Promise<void>;
}) {
  const { space } = props;
  const tile = useRef<HTMLButtonElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  async function change(picture: () => Promise<string | null>) {
    setError(null);
    setBusy(true);
    try {
      await props.onChange(await picture());
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setBusy(false);
    }
  }

  const take = useRef((file: File) => void change(() => makeSquarePicture(file)));
  useEffect(() => {
    take.current = (file: File) => void change(() => makeSquarePicture(file));
  });
  useEffect(() => {
    if (!tile.current) return undefined;
    return attachPictureDrop(tile.current, (file) => take.current(file));
  }, []);

  return (
    <section aria-labelledby="icon-heading" className="flex flex-col gap-3">
      <h2 id="icon-heading" className={sectionHeading}>
        Icon
      </h2>
      <p className="text-sm text-neutral-600">
        Shows next to this space&apos;s name. Drop a picture on it or click it.
      </p>
      <div className="flex items-center gap-4">
        <button
          ref={tile}
          type="button"
          title="Change the space icon"
          aria-label="Change the space icon"
          aria-busy={busy}
          onClick={() => input.current?.click()}
          style={{ background: spaceColourCss(space?.color) }}
          className="group relative size-16 shrink-0 overflow-hidden rounded-xl focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand-500 data-[avatar-drop]:ring-4 data-[avatar-drop]:ring-brand-400"
        >
          {space?.icon_url ? (
            <img src={space.icon_url} alt="" className="size-16 object-cover" />
          ) : (
            <span
              aria-hidden
              className="flex size-16 items-center justify-center text-xl font-semibold text-neutral-50"
            >
              {initialsOf(space?.name ?? '')}
            </span>
          )}
          <span
            aria-hidden
            className="absolute inset-0 flex items-center justify-center bg-black/50 text-white opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100 group-data-[avatar-drop]:opacity-100"
          >
            <Camera size={20} />
          </span>
        </button>
        {space?.icon_url && (
          <button
            type="button"
            disabled={busy}
            onClick={() => void change(async () => null)}
            className={secondaryButton}
          >
            Remove icon
          </button>
        )}
        <input
          ref={input}
          type="file"
          accept="image/*"
          aria-label="Space icon file"
          className="hidden"
          onChange={(event) => {
            const file = event.target.files?.[0];
            // Cleared so that choosing the same file again is a change again.
            event.target.value = '';
            if (file) take.current(file);
          }}
        />
      </div>
      {error && <p className="text-sm text-danger-600">{error}</p>}
    </section>
  );
}
