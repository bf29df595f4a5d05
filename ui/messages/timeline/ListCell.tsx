import {
  createContext,
  useContext,
  useLayoutEffect,
  useRef,
  type FocusEventHandler,
  type ReactNode,
} from 'react';
import type { CellLayoutEvent, CellMeasurer } from './cellMeasurer';

/** What the cells of a list share: its measurer, and whether the list is drawn upside down. */
export interface ListCellEnvironment {
  measurer: CellMeasurer;
  inverted: boolean;
}

export const ListCellContext = createContext<ListCellEnvironment | null>(null);

// The box of the list's own cell view (a flex column that never shrinks), without building that
// view: the list draws its mounted cells again whenever it changes.
const cellClass =
  'relative z-0 box-border flex min-h-0 min-w-0 shrink-0 basis-auto flex-col border-0 border-solid';
const invertedStyle = { transform: 'scaleY(-1)' };

/**
 * A cell of the conversation's virtualised list (its `CellRendererComponent`), measured by the
 * list's `CellMeasurer` in one pass with its neighbours.
 */
export function ListCell(props: {
  onFocusCapture?: FocusEventHandler<HTMLDivElement>;
  onLayout?: (event: CellLayoutEvent) => void;
  children?: ReactNode;
}) {
  const environment = useContext(ListCellContext);
  const node = useRef<HTMLDivElement | null>(null);
  const onLayout = useRef(props.onLayout);
  useLayoutEffect(() => {
    onLayout.current = props.onLayout;
  });
  const measured = Boolean(props.onLayout);
  const measurer = environment?.measurer;
  useLayoutEffect(() => {
    const element = node.current;
    if (!element || !measurer || !measured) return undefined;
    measurer.observe(element, (event) => onLayout.current?.(event));
    return () => measurer.unobserve(element);
  }, [measurer, measured]);
  return (
    <div
      ref={node}
      className={cellClass}
      style={environment?.inverted ? invertedStyle : undefined}
      onFocusCapture={props.onFocusCapture}
    >
      {props.children}
    </div>
  );
}
