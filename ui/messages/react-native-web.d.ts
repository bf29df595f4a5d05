// The few react-native-web primitives the conversation screens use; the package ships no types.
declare module 'react-native-web' {
  import type {
    ComponentType,
    CSSProperties,
    FocusEventHandler,
    ReactElement,
    ReactNode,
    Ref,
  } from 'react';

  /** The scroll commands of a list. */
  export interface FlatListHandle {
    scrollToIndex(params: { index: number; animated?: boolean; viewPosition?: number }): void;
    scrollToOffset(params: { offset: number; animated?: boolean }): void;
  }

  /** The props of react-native-web's virtualised list that these screens pass. */
  export interface FlatListProps<T> {
    ref?: Ref<FlatListHandle>;
    data: readonly T[];
    renderItem: (info: { item: T; index: number }) => ReactElement | null;
    keyExtractor: (item: T, index: number) => string;
    inverted?: boolean;
    onEndReached?: (info: { distanceFromEnd: number }) => void;
    onEndReachedThreshold?: number;
    onScrollToIndexFailed?: (info: {
      index: number;
      averageItemLength: number;
      highestMeasuredFrameIndex: number;
    }) => void;
    ListFooterComponent?: ReactElement | null;
    ListEmptyComponent?: ReactElement | null;
    initialNumToRender?: number;
    maxToRenderPerBatch?: number;
    updateCellsBatchingPeriod?: number;
    /** Draws each cell around its item; it must pass `style` and `onFocusCapture` on and report `onLayout`. */
    CellRendererComponent?: ComponentType<{
      cellKey: string;
      index: number;
      item: T;
      style?: unknown;
      onFocusCapture?: FocusEventHandler<HTMLDivElement>;
      onLayout?: (event: {
        nativeEvent: { layout: { x: number; y: number; width: number; height: number } };
      }) => void;
      children?: ReactNode;
    }>;
    windowSize?: number;
    style?: CSSProperties | Record<string, unknown>;
    contentContainerStyle?: CSSProperties | Record<string, unknown>;
    extraData?: unknown;
    testID?: string;
  }

  export const FlatList: <T>(props: FlatListProps<T>) => ReactElement;
  export const View: ComponentType<Record<string, unknown>>;
}
