import { useState } from 'react';

/** A GIF on its own line: a fixed height, its own aspect ratio (4:3 until known), never too wide. */
export function GifImage(props: { url: string; muted?: boolean }) {
  const height = props.muted ? 96 : 240;
  const [ratio, setRatio] = useState(4 / 3);
  const [failed, setFailed] = useState(false);
  return (
    <div
      className="my-1 max-w-full overflow-hidden rounded-md bg-[var(--bb-neutral-100,#f2f2f1)]"
      style={{ height, width: height * ratio }}
      data-testid="message-gif"
    >
      {!failed && (
        <img
          src={props.url}
          alt="GIF"
          className="h-full w-full object-contain"
          onLoad={(event) => {
            const { naturalWidth, naturalHeight } = event.currentTarget;
            if (naturalWidth > 0 && naturalHeight > 0) setRatio(naturalWidth / naturalHeight);
          }}
          onError={() => setFailed(true)}
        />
      )}
    </div>
  );
}
