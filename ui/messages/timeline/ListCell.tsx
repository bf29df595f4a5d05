import { createContext, useContext, useLayoutEffect, useRef, type ReactNode } from 'react';
import { View } from 'react-native-web';
import type { CellLayoutEvent, CellMeasurer } from './cellMeasurer';

/** The measurer of the list the cells belong to. */
export const CellMeasurerContext = createContext<CellMeasurer | null>(null);

/**
 * A cell of the conversation's virtualised list (its `CellRendererComponent`): the list's own
 * cell, measured by the list's `CellMeasurer` in one pass with its neighbours.
 */
export function ListCell(props: {
  style?: unknown;
  onFocusCapture?: unknown;
  onLayout?: (event: CellLayoutEvent) => void;
  children?: ReactNode;
}) {
  const measurer = useContext(CellMeasurerContext);
  const node = useRef<HTMLElement | null>(null);
  const onLayout = useRef(props.onLayout);
  useLayoutEffect(() => {
    onLayout.current = props.onLayout;
  });
  const measured = Boolean(props.onLayout);
  useLayoutEffect(() => {
    const element = node.current;
    if (!element || !measurer || !measured) return undefined;
    measurer.observe(element, (event) => onLayout.current?.(event));
    return () => measurer.unobserve(element);
  }, [measurer, measured]);
  return (
    <View
      ref={node}
      style={props.style}
      onFocusCapture={props.onFocusCapture}
      // Without a measurer the list's own measuring stays.
      onLayout={measurer ? undefined : props.onLayout}
    >
      {props.children}
    </View>
  );
}
