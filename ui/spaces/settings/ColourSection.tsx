import { Check } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { spaceColours } from '../../foundation/space/rules/spaceColours';
import { spaceColourCss } from '../../foundation/shell/spaceColourCss';
import type { SpaceColour } from '../../foundation/space/types';
import { sectionHeading } from '../common/styles';

/** The eight space colours as swatches; the mark moves only once the space has reloaded. */
export function ColourSection(props: {
  colour: string | null | undefined;
  /** Sets the colour and reloads the space. */
  onChoose: (colour: SpaceColour) => Promise<void>;
}) {
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  async function choose(colour: SpaceColour) {
    setError(null);
    setBusy(true);
    try {
      await props.onChoose(colour);
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setBusy(false);
    }
  }

  return (
    <section aria-labelledby="colour-heading" className="flex flex-col gap-3">
      <h2 id="colour-heading" className={sectionHeading}>
        Color
      </h2>
      <p className="text-sm text-neutral-600">Shows everyone which space they&apos;re in.</p>
      <div role="radiogroup" aria-label="Space color" className="flex flex-wrap gap-2">
        {spaceColours.map((colour) => {
          const current = colour === props.colour;
          return (
            <button
              key={colour}
              type="button"
              role="radio"
              aria-checked={current}
              aria-label={colour}
              title={colour}
              disabled={busy}
              onClick={() => void choose(colour)}
              style={{ background: spaceColourCss(colour) }}
              className="flex size-10 items-center justify-center rounded-lg text-neutral-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand-500 disabled:cursor-wait aria-checked:ring-2 aria-checked:ring-neutral-900 aria-checked:ring-offset-2"
            >
              {current && <Check size={18} aria-hidden />}
            </button>
          );
        })}
      </div>
      {error && <p className="text-sm text-danger-600">{error}</p>}
    </section>
  );
}
