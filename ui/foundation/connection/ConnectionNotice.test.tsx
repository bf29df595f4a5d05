import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ConnectionMonitor, backNoticeMs } from './ConnectionMonitor';
import { ConnectionNotice } from './ConnectionNotice';

describe('ConnectionNotice', () => {
  it('says nothing while all is well, then follows the link as it goes and returns', () => {
    vi.useFakeTimers();
    try {
      const monitor = new ConnectionMonitor();
      render(<ConnectionNotice monitor={monitor} />);
      const status = screen.getByRole('status');
      expect(status).toBeEmptyDOMElement();
      act(() => monitor.report('feed-lost'));
      expect(status).toHaveTextContent('Reconnecting…');
      act(() => monitor.report('unreachable'));
      expect(status).toHaveTextContent("You're offline");
      act(() => monitor.report('reached'));
      expect(status).toHaveTextContent('Back online');
      act(() => vi.advanceTimersByTime(backNoticeMs));
      expect(status).toBeEmptyDOMElement();
    } finally {
      vi.useRealTimers();
    }
  });
});
