import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MessageText } from './MessageText';
import { MessageTextProvider, type MessageTextEnvironment } from './MessageTextContext';

const gif = 'https://media.giphy.com/media/abc/giphy.gif';

function renderText(
  body: string,
  props: Partial<Parameters<typeof MessageText>[0]> = {},
  env: Partial<MessageTextEnvironment> = {},
) {
  const value: MessageTextEnvironment = {
    spaceId: 's1',
    channels: [{ id: 'c1', name: 'general', kind: 'public' }],
    navigate: vi.fn(),
    openUrl: vi.fn(),
    gifHost: { domain: 'giphy.com', secure: true },
    ...env,
  };
  const view = render(
    <MessageTextProvider value={value}>
      <MessageText body={body} {...props} />
    </MessageTextProvider>,
  );
  return { ...view, env: value };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('MessageText', () => {
  it('draws headings for assistive technology and keeps line breaks', () => {
    const { container } = renderText('## Plan\nline one\nline two');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Plan');
    expect(container.querySelector('p')?.textContent).toBe('line one\nline two');
  });

  it('draws emphasis, strike and inline code', () => {
    const { container } = renderText('**b** *i* ~~s~~ `c`');
    expect(container.querySelector('strong')).toHaveTextContent('b');
    expect(container.querySelector('em')).toHaveTextContent('i');
    expect(container.querySelector('s')).toHaveTextContent('s');
    expect(container.querySelector('code')).toHaveTextContent('c');
  });

  it('opens links through the shell and falls back to a new window when it refuses', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const openUrl = vi.fn().mockRejectedValue(new Error('denied'));
    renderText('[site](https://x.org)', {}, { openUrl });
    fireEvent.click(screen.getByRole('link', { name: 'site' }));
    await vi.waitFor(() =>
      expect(open).toHaveBeenCalledWith('https://x.org', '_blank', 'noopener,noreferrer'),
    );
    expect(openUrl).toHaveBeenCalledWith('https://x.org');
  });

  it('shows mentions of members and reports which one was pressed', () => {
    const onMentionPress = vi.fn();
    renderText('hi @Ann Lee and @Bob', { mentionNames: ['Ann', 'Ann Lee'], onMentionPress });
    fireEvent.click(screen.getByRole('button', { name: '@Ann Lee' }));
    expect(onMentionPress).toHaveBeenCalledWith('Ann Lee');
    expect(screen.queryByRole('button', { name: '@Bob' })).toBeNull();
  });

  it('shows no mentions without member names, as in the banner', () => {
    renderText('hi @Ann');
    expect(screen.queryByText('@Ann')).toBeNull();
    expect(screen.getByText('hi @Ann')).toBeInTheDocument();
  });

  it('links a channel tag to the channel, keeping the letters as typed', () => {
    const { env } = renderText('see #General');
    const tag = screen.getByRole('link', { name: '#General' });
    expect(tag).toHaveAttribute('href', '#/s/s1/c/c1');
    fireEvent.click(tag);
    expect(env.navigate).toHaveBeenCalledWith('/s/s1/c/c1');
  });

  it('colours a fenced code block and leaves a table plain', () => {
    const { container } = renderText('```js\nfoo(1)\n```\n| a | b |\n|---|---|');
    const [code, table] = container.querySelectorAll('pre');
    expect(code?.querySelector('[data-kind="function"]')).toHaveTextContent('foo');
    expect(code?.querySelector('[data-kind="number"]')).toHaveTextContent('1');
    expect(table?.textContent).toBe('| a | b |\n|---|---|');
    expect(table?.querySelector('[data-kind]')).toBeNull();
  });

  it('draws lists with their markers and indentation, quotes, rules and GIFs', () => {
    const { container } = renderText(
      `- [x] done\n  - inner\n\n> quoted\n> ${gif}\n\n---\n\n${gif}`,
    );
    const items = screen.getAllByRole('listitem');
    expect(items[0]).toHaveTextContent('☑done');
    expect(items[1]).toHaveStyle({ paddingLeft: '16px' });
    expect(container.querySelector('blockquote')).toHaveTextContent('quoted');
    expect(container.querySelector('hr')).not.toBeNull();
    const gifs = screen.getAllByTestId('message-gif');
    expect(gifs.map((g) => g.style.height)).toEqual(['96px', '240px']);
  });

  it('shows an empty box when a GIF fails to load', () => {
    renderText(gif);
    fireEvent.error(screen.getByRole('img'));
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByTestId('message-gif')).toBeInTheDocument();
  });

  it('marks the whole body muted while it is being sent', () => {
    const { container } = renderText('sending', { muted: true });
    expect(container.firstElementChild).toHaveAttribute('data-muted', 'true');
  });
});
