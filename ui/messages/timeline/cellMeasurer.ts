/** A cell's box within the list's content, as the virtualised list expects from `onLayout`. */
export interface CellLayout {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The event shape the virtualised list reads its cells' layouts from. */
export interface CellLayoutEvent {
  nativeEvent: { layout: CellLayout };
}

type Report = (event: CellLayoutEvent) => void;
type ObserverFactory = (callback: ResizeObserverCallback) => ResizeObserver | null;

const browserObserver: ObserverFactory = (callback) =>
  typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(callback);

/** The box of a cell relative to its parent, the list's content container. */
export function cellBox(node: HTMLElement): CellLayout {
  const parent = node.parentElement;
  // Rows are laid out in the content container, which is positioned and so their offset parent;
  // should it not be, both are measured from the same ancestor.
  const sameOrigin = node.offsetParent === parent || parent === null;
  return {
    x: sameOrigin ? node.offsetLeft : node.offsetLeft - parent.offsetLeft,
    y: sameOrigin ? node.offsetTop : node.offsetTop - parent.offsetTop,
    width: node.offsetWidth,
    height: node.offsetHeight,
  };
}

/**
 * Measures a list's cells when their size changes, all cells of one resize notice together:
 * every box is read while the page's layout is fresh, then reported. (The list's own cells
 * measure each on a timer of its own, each read forcing a layout after the page changed.)
 */
export class CellMeasurer {
  private readonly reports = new Map<Element, Report>();
  private readonly observer: ResizeObserver | null;

  constructor(createObserver: ObserverFactory = browserObserver) {
    this.observer = createObserver((entries) => this.measure(entries));
  }

  /** Starts (or keeps) measuring `node`, reporting to `report`. */
  observe(node: HTMLElement, report: Report): void {
    const known = this.reports.has(node);
    this.reports.set(node, report);
    if (!known) this.observer?.observe(node);
  }

  unobserve(node: HTMLElement): void {
    if (!this.reports.delete(node)) return;
    this.observer?.unobserve(node);
  }

  /** How many cells are measured now. */
  get size(): number {
    return this.reports.size;
  }

  disconnect(): void {
    this.observer?.disconnect();
    this.reports.clear();
  }

  /** Reads the boxes of the resized cells, then hands each to its cell (reporting never writes). */
  measure(entries: readonly Pick<ResizeObserverEntry, 'target'>[]): void {
    const readings: [Report, CellLayout][] = [];
    for (const { target } of entries) {
      const report = this.reports.get(target);
      if (report && target instanceof HTMLElement && target.isConnected) {
        readings.push([report, cellBox(target)]);
      }
    }
    for (const [report, layout] of readings) report({ nativeEvent: { layout } });
  }
}
