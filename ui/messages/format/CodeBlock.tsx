import { useMemo } from 'react';
import { highlightCode } from '../code/highlightCode';
import { tokenColours } from '../code/tokenColours';

/** A fenced code block: monospace, scrolling sideways, its words coloured by kind. */
export function CodeBlock(props: { text: string; language?: string }) {
  const tokens = useMemo(
    () => highlightCode(props.text, props.language),
    [props.text, props.language],
  );
  return (
    <pre
      className="my-1 overflow-x-auto rounded-md bg-[var(--bb-neutral-100,#f2f2f1)] p-2 text-[0.9em] whitespace-pre select-text"
      style={{ fontFamily: 'ui-monospace, monospace' }}
    >
      <code data-language={props.language}>
        {tokens.map((token, i) =>
          token.kind === 'plain' ? (
            token.text
          ) : (
            <span key={i} data-kind={token.kind} style={tokenColours[token.kind]}>
              {token.text}
            </span>
          ),
        )}
      </code>
    </pre>
  );
}
