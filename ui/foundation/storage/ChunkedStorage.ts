import type { AsyncStorage } from './AsyncStorage';
import { splitUtf8 } from './splitUtf8';

/** Most UTF-8 bytes of the value held by one chunk entry. */
export const chunkBytes = 1800;

/** Reads a count entry: a non-negative decimal integer, else null. */
function parseCount(text: string | null): number | null {
  if (text === null || !/^\d+$/.test(text)) return null;
  const count = Number(text);
  return Number.isSafeInteger(count) ? count : null;
}

function range(from: number, to: number): number[] {
  return Array.from({ length: Math.max(0, to - from) }, (_, i) => from + i);
}

/** Stores each item as "{key}.count" plus chunks "{key}.0", "{key}.1", … in a lower store. */
export class ChunkedStorage implements AsyncStorage {
  private readonly lower: AsyncStorage;

  constructor(lower: AsyncStorage) {
    this.lower = lower;
  }

  /** The joined chunks, or null when the count is missing or damaged or a chunk is missing. */
  async getItem(key: string): Promise<string | null> {
    const count = parseCount(await this.lower.getItem(`${key}.count`));
    if (count === null) return null;
    const chunks = await Promise.all(range(0, count).map((i) => this.lower.getItem(`${key}.${i}`)));
    return chunks.some((chunk) => chunk === null) ? null : chunks.join('');
  }

  /** Writes the chunks, then the count, then deletes surplus chunks of a longer old value. */
  async setItem(key: string, value: string): Promise<void> {
    const chunks = splitUtf8(value, chunkBytes);
    await Promise.all(chunks.map((chunk, i) => this.lower.setItem(`${key}.${i}`, chunk)));
    const oldCount = parseCount(await this.lower.getItem(`${key}.count`)) ?? 0;
    await this.lower.setItem(`${key}.count`, String(chunks.length));
    await Promise.all(
      range(chunks.length, oldCount).map((i) => this.lower.removeItem(`${key}.${i}`)),
    );
  }

  /** Deletes every chunk, then the count. */
  async removeItem(key: string): Promise<void> {
    const count = parseCount(await this.lower.getItem(`${key}.count`)) ?? 0;
    await Promise.all(range(0, count).map((i) => this.lower.removeItem(`${key}.${i}`)));
    await this.lower.removeItem(`${key}.count`);
  }
}
