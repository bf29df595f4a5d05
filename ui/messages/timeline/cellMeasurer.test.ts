import { describe, expect, it, vi } from 'vitest';
import { CellMeasurer, type CellLayoutEvent } from './cellMeasurer';

/** An element with a fixed box, as jsdom lays nothing out. */
function box(
  parent: HTMLElement,
  fields: { top: number; height: number },
  offsetParent: Element | null = parent,
) {
  const node = document.createElement('div');
  parent.append(node);
  const values = {
    offsetTop: fields.top,
    offsetLeft: 0,
    offsetWidth: 300,
    offsetHeight: fields.height,
  };
  for (const [name, value] of Object.entries(values)) {
    Object.defineProperty(node, name, { get: () => value, configurable: true });
  }
  Object.defineProperty(node, 'offsetParent', { get: () => offsetParent });
  return node;
}

function setup() {
  const observer = { observe: vi.fn(), unobserve: vi.fn(), disconnect: vi.fn() };
  const measurer = new CellMeasurer(() => observer as unknown as ResizeObserver);
  const content = document.createElement('div');
  document.body.append(content);
  return { observer, measurer, content };
}

describe('CellMeasurer', () => {
  it('reads every resized cell before reporting any, each relative to the content', () => {
    const { measurer, content } = setup();
    const first = box(content, { top: 0, height: 40 });
    const second = box(content, { top: 40, height: 64 });
    const order: string[] = [];
    const seen: CellLayoutEvent[] = [];
    measurer.observe(first, (event) => {
      order.push('report first');
      seen.push(event);
      // A report that changed the page must not be measured into the next cell's box.
      Object.defineProperty(second, 'offsetTop', { get: () => 999, configurable: true });
    });
    measurer.observe(second, (event) => {
      order.push('report second');
      seen.push(event);
    });
    measurer.measure([{ target: first }, { target: second }]);
    expect(order).toEqual(['report first', 'report second']);
    expect(seen.map((event) => event.nativeEvent.layout)).toEqual([
      { x: 0, y: 0, width: 300, height: 40 },
      { x: 0, y: 40, width: 300, height: 64 },
    ]);
  });

  it('measures from the shared offset parent when the content is not positioned', () => {
    const { measurer, content } = setup();
    Object.defineProperty(content, 'offsetTop', { get: () => 100 });
    Object.defineProperty(content, 'offsetLeft', { get: () => 10 });
    const cell = box(content, { top: 160, height: 20 }, document.body);
    const report = vi.fn();
    measurer.observe(cell, report);
    measurer.measure([{ target: cell }]);
    expect(report).toHaveBeenCalledWith({
      nativeEvent: { layout: { x: -10, y: 60, width: 300, height: 20 } },
    });
  });

  it('observes a cell once, forgets it when asked, and skips cells no longer in the page', () => {
    const { measurer, observer, content } = setup();
    const cell = box(content, { top: 0, height: 20 });
    const gone = box(content, { top: 20, height: 20 });
    const report = vi.fn();
    const later = vi.fn();
    measurer.observe(cell, report);
    measurer.observe(cell, later);
    measurer.observe(gone, report);
    expect(observer.observe).toHaveBeenCalledTimes(2);
    gone.remove();
    measurer.measure([{ target: cell }, { target: gone }]);
    expect(report).not.toHaveBeenCalled();
    expect(later).toHaveBeenCalledTimes(1);

    measurer.unobserve(cell);
    measurer.unobserve(cell);
    expect(observer.unobserve).toHaveBeenCalledTimes(1);
    measurer.measure([{ target: cell }]);
    expect(later).toHaveBeenCalledTimes(1);
    expect(measurer.size).toBe(1);
    measurer.disconnect();
    expect(measurer.size).toBe(0);
    expect(observer.disconnect).toHaveBeenCalled();
  });
});
