import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { CellMeasurer } from './cellMeasurer';
import { ListCell, ListCellContext } from './ListCell';

describe('ListCell', () => {
  it('reports its layout through the list measurer while mounted', () => {
    const observer = { observe: vi.fn(), unobserve: vi.fn(), disconnect: vi.fn() };
    const measurer = new CellMeasurer(() => observer as unknown as ResizeObserver);
    const onLayout = vi.fn();
    const { container, unmount } = render(
      <ListCellContext.Provider value={{ measurer, inverted: true }}>
        <ListCell onLayout={onLayout}>
          <p>row</p>
        </ListCell>
      </ListCellContext.Provider>,
    );
    const cell = container.firstElementChild as HTMLElement;
    expect(cell.textContent).toBe('row');
    // Drawn upside down inside the upside-down list, so the row reads the right way up.
    expect(cell.style.transform).toBe('scaleY(-1)');
    expect(observer.observe).toHaveBeenCalledWith(cell);
    measurer.measure([{ target: cell }]);
    expect(onLayout).toHaveBeenCalledWith({
      nativeEvent: { layout: { x: 0, y: 0, width: 0, height: 0 } },
    });
    unmount();
    expect(observer.unobserve).toHaveBeenCalledWith(cell);
    expect(measurer.size).toBe(0);
  });
});
