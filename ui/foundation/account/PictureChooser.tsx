import { Camera } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { spaceColourCss } from '../shell/spaceColourCss';
import { colourForName } from '../space/rules/colourForName';
import { initialsOf } from '../space/rules/initialsOf';
import { attachPictureDrop } from './attachPictureDrop';

/** The person's 96-pixel round picture that opens the image chooser and takes a dropped picture. */
export function PictureChooser(props: {
  name: string;
  url: string | null | undefined;
  onFile: (file: File) => void;
}) {
  const button = useRef<HTMLButtonElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const onFile = useRef(props.onFile);
  useEffect(() => {
    onFile.current = props.onFile;
  });
  useEffect(() => {
    if (!button.current) return undefined;
    return attachPictureDrop(button.current, (file) => onFile.current(file));
  }, []);

  return (
    <>
      <button
        ref={button}
        type="button"
        title="Change your picture"
        aria-label="Change your picture"
        onClick={() => input.current?.click()}
        className="group relative size-24 shrink-0 overflow-hidden rounded-full data-[avatar-drop]:ring-4 data-[avatar-drop]:ring-brand-400"
      >
        {props.url ? (
          <img src={props.url} alt="" className="size-24 rounded-full object-cover" />
        ) : (
          <span
            aria-hidden
            style={{ background: spaceColourCss(colourForName(props.name)) }}
            className="flex size-24 items-center justify-center rounded-full text-3xl font-semibold text-neutral-50"
          >
            {initialsOf(props.name)}
          </span>
        )}
        <span
          aria-hidden
          className="absolute inset-0 flex items-center justify-center bg-black/50 text-white opacity-0 group-hover:opacity-100 group-focus-visible:opacity-100 group-data-[avatar-drop]:opacity-100"
        >
          <Camera size={24} />
        </span>
      </button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        aria-label="Change your picture"
        className="hidden"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Cleared so that choosing the same file again is a change again.
          event.target.value = '';
          if (file) props.onFile(file);
        }}
      />
    </>
  );
}
