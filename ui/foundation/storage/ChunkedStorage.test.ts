import { describe, expect, it } from 'vitest';
import { ChunkedStorage } from './ChunkedStorage';
import { MemoryStorage } from './MemoryStorage';
import { splitUtf8 } from './splitUtf8';

const bytes = (text: string) => new TextEncoder().encode(text).length;

/** A lower store whose entries the test can inspect. */
class Inspectable extends MemoryStorage {
  readonly entries = new Map<string, string>();
  override async getItem(key: string) {
    return this.entries.get(key) ?? null;
  }
  override async setItem(key: string, value: string) {
    this.entries.set(key, value);
  }
  override async removeItem(key: string) {
    this.entries.delete(key);
  }
}

function setup() {
  const lower = new Inspectable();
  return { lower, store: new ChunkedStorage(lower) };
}

describe('ChunkedStorage', () => {
  it('stores 4000 ASCII bytes as 1800, 1800 and 400 and drops surplus chunks when the value shrinks', async () => {
    const { lower, store } = setup();
    const long = 'a'.repeat(4000);
    await store.setItem('sb-session', long);
    expect(lower.entries.get('sb-session.count')).toBe('3');
    expect([0, 1, 2].map((i) => lower.entries.get(`sb-session.${i}`)?.length)).toEqual([
      1800, 1800, 400,
    ]);
    await expect(store.getItem('sb-session')).resolves.toBe(long);

    await store.setItem('sb-session', 'short');
    expect([...lower.entries.keys()].sort()).toEqual(['sb-session.0', 'sb-session.count']);
    expect(lower.entries.get('sb-session.count')).toBe('1');
    await expect(store.getItem('sb-session')).resolves.toBe('short');
  });

  it('stores an empty value as a count of "0" and no chunks', async () => {
    const { lower, store } = setup();
    await store.setItem('k', '');
    expect([...lower.entries]).toEqual([['k.count', '0']]);
    await expect(store.getItem('k')).resolves.toBe('');
  });

  it.each([
    ['a fraction', '2.5'],
    ['a negative number', '-1'],
    ['a word', 'three'],
    ['an empty text', ''],
    ['a count beyond the chunks', '2'],
  ])('reads an item whose count is %s as missing', async (_, count) => {
    const { lower, store } = setup();
    lower.entries.set('k.0', 'x');
    lower.entries.set('k.count', count);
    await expect(store.getItem('k')).resolves.toBeNull();
  });

  it('reads an item without a count as missing', async () => {
    await expect(setup().store.getItem('nothing')).resolves.toBeNull();
  });

  it('removes every chunk and the count', async () => {
    const { lower, store } = setup();
    await store.setItem('k', 'b'.repeat(3700));
    lower.entries.set('other', 'kept');
    await store.removeItem('k');
    expect([...lower.entries.keys()]).toEqual(['other']);
  });

  it('round-trips text with multi-byte characters across chunk boundaries', async () => {
    const { store } = setup();
    const value = 'é€😀'.repeat(700);
    await store.setItem('k', value);
    await expect(store.getItem('k')).resolves.toBe(value);
  });
});

describe('splitUtf8', () => {
  it.each([
    ['two-byte', 'é', 2],
    ['three-byte', '€', 3],
    ['four-byte', '😀', 4],
  ])('closes a chunk before a %s character that would cross 1800 bytes', (_, character, size) => {
    const value = 'a'.repeat(1799) + character + 'z';
    const chunks = splitUtf8(value, 1800);
    expect(chunks[0]).toBe('a'.repeat(1799));
    expect(chunks[1]).toBe(character + 'z');
    expect(bytes(chunks[1]!)).toBe(size + 1);
  });

  it('keeps every chunk within the limit and joins back to the input', () => {
    const samples = [
      '',
      'plain',
      'ünïcödé '.repeat(500),
      '日本語テキスト'.repeat(300),
      '👩‍👩‍👧'.repeat(200),
    ];
    for (const sample of samples) {
      const chunks = splitUtf8(sample, 1800);
      expect(chunks.join('')).toBe(sample);
      expect(chunks.every((chunk) => bytes(chunk) <= 1800 && chunk !== '')).toBe(true);
    }
  });
});
