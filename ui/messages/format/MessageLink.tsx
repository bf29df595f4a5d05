import type { MouseEvent, ReactNode } from 'react';
import { openInNewWindow, useMessageTextEnvironment } from './MessageTextContext';

/** A link in a message: underlined in the accent colour, opened in the system browser. */
export function MessageLink(props: { href: string; children: ReactNode }) {
  const { openUrl } = useMessageTextEnvironment();
  const open = (event: MouseEvent) => {
    event.preventDefault();
    // The shell's opener can refuse (no grant, no handler); a plain new window still works.
    Promise.resolve()
      .then(() => openUrl(props.href))
      .catch(() => openInNewWindow(props.href));
  };
  return (
    <a
      href={props.href}
      onClick={open}
      rel="noopener noreferrer"
      className="text-[var(--bb-brand-600,#006b40)] underline"
    >
      {props.children}
    </a>
  );
}
