import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { timelineRows } from './rows';
import { aMessage } from './testMessages';
import { aMember, spaceWrapper } from './testSpace';
import { useAuthorNames } from './useAuthorNames';

describe('useAuthorNames', () => {
  const members = [aMember('u1', 'Ana Lima')];
  const rows = timelineRows(
    [],
    [aMessage({ id: 'a', user_id: 'u1' }), aMessage({ id: 'b', user_id: 'x1' })],
  );

  it('names members, fetches the names of others once, and says "Someone" otherwise', async () => {
    const { wrapper, services } = spaceWrapper({ members });
    services.chat.post.mockResolvedValue({ profiles: [{ id: 'x1', full_name: 'Xavier' }] });
    const { result, rerender } = renderHook(() => useAuthorNames('s1', members, rows), {
      wrapper,
    });
    expect(result.current('u1')).toBe('Ana Lima');
    await waitFor(() => expect(result.current('x1')).toBe('Xavier'));
    expect(result.current('nobody')).toBe('Someone');
    rerender();
    expect(services.chat.post).toHaveBeenCalledTimes(1);
    expect(services.chat.post).toHaveBeenCalledWith('/spaces/s1/profiles', { userIds: ['x1'] });
  });

  it('asks again after a failed batch once the rows change', async () => {
    const { wrapper, services } = spaceWrapper({ members });
    services.chat.post.mockRejectedValueOnce(new Error('offline'));
    services.chat.post.mockResolvedValueOnce({ profiles: [{ id: 'x1', full_name: 'Xavier' }] });
    const { result, rerender } = renderHook(({ list }) => useAuthorNames('s1', members, list), {
      wrapper,
      initialProps: { list: rows },
    });
    await waitFor(() => expect(services.chat.post).toHaveBeenCalledTimes(1));
    rerender({ list: [...rows] });
    await waitFor(() => expect(result.current('x1')).toBe('Xavier'));
  });
});
