import { describe, expect, it } from 'vitest';
import { blocksOf } from './blocksOf';
import { parseBlocks } from './parseBlocks';

describe('blocksOf', () => {
  it('parses a body as the block parser does, once for every row that shows it', () => {
    const body = 'Hello **team**\n\n- one\n- two\n\n```ts\nconst x = 1;\n```';
    const first = blocksOf(body);
    expect(first).toEqual(parseBlocks(body));
    expect(blocksOf(body)).toBe(first);
  });

  it('keeps bodies of different GIF hosts apart', () => {
    const body = 'https://media.example.test/cat.gif';
    const here = { domain: 'media.example.test', secure: true };
    const elsewhere = { domain: 'other.example.test', secure: true };
    expect(blocksOf(body, here)).toEqual(parseBlocks(body, { gifHost: here }));
    expect(blocksOf(body, elsewhere)).toEqual(parseBlocks(body, { gifHost: elsewhere }));
  });
});
