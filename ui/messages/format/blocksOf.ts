import type { GifHost } from './gifAddress';
import { parseBlocks } from './parseBlocks';
import type { Block } from './types';

// Bodies parsed so far, per GIF host. The timeline's virtualised list mounts the same rows again
// and again while scrolling, and parsing is the costliest part of building a row.
const byHost = new WeakMap<object, Map<string, readonly Block[]>>();
const deploymentHost = {};
const kept = 2000;

/** The blocks of a message body, parsed once and shared by every row showing that body. */
export function blocksOf(body: string, gifHost?: GifHost): readonly Block[] {
  const key = gifHost ?? deploymentHost;
  let cache = byHost.get(key);
  if (!cache) {
    cache = new Map();
    byHost.set(key, cache);
  }
  const known = cache.get(body);
  if (known) {
    // Most recently used last, so the oldest body is the one forgotten.
    cache.delete(body);
    cache.set(body, known);
    return known;
  }
  const blocks = parseBlocks(body, { gifHost });
  cache.set(body, blocks);
  if (cache.size > kept) cache.delete(cache.keys().next().value as string);
  return blocks;
}
