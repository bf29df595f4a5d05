import { describe, expect, it } from 'vitest';
import { hasFreeWords, tokeniseSearch, type SearchQuery } from './searchQuery';

describe('tokeniseSearch', () => {
  it.each<[string, SearchQuery]>([
    ['budget from:me', { query: 'budget', sender: 'me' }],
    ['in:#general', { query: '', conversation: 'general' }],
    ['in:general', { query: '', conversation: 'general' }],
    ['IN:general', { query: '', conversation: 'general' }],
    ['From:@ann', { query: '', sender: 'ann' }],
    ['from:"Ann Lee" report', { query: 'report', sender: 'Ann Lee' }],
    ['notes after:2026-02-30', { query: 'notes', after: '2026-02-30' }],
    [
      'x before:2026-03-31 AFTER:2026-03-01',
      { query: 'x', before: '2026-03-31', after: '2026-03-01' },
    ],
    ['note:today', { query: 'note:today' }],
    ['Note:"two words" x', { query: 'Note:"two words" x' }],
    // A known key with an empty value is a free word as written.
    ['in: from:"" plan', { query: 'in: from:"" plan' }],
    // Only one leading "#" or "@" goes.
    ['in:##ops from:@@bo', { query: '', conversation: '#ops', sender: '@bo' }],
    // The last of a repeated key wins.
    ['in:a in:b', { query: '', conversation: 'b' }],
    ['"exact phrase"   and  more', { query: '"exact phrase" and more' }],
    ['""', { query: '""' }],
    // Unbalanced quotes fall back to plain runs.
    ['"open phrase', { query: '"open phrase' }],
    ['from:"Ann Lee', { query: 'Lee', sender: '"Ann' }],
    ['say"hi there"', { query: 'say"hi there"' }],
    ['in:"team room" "q3 plan"', { query: '"q3 plan"', conversation: 'team room' }],
    ['', { query: '' }],
    ['  \t\n ', { query: '' }],
    ['ünïcode in:café', { query: 'ünïcode', conversation: 'café' }],
    ['a:b:c', { query: 'a:b:c' }],
    ['from:a:b', { query: '', sender: 'a:b' }],
    ['in-x:general', { query: 'in-x:general' }],
    [':general', { query: ':general' }],
  ])('%j', (text, expected) => {
    expect(tokeniseSearch(text)).toEqual(expected);
  });

  it('never throws, and text without filters keeps every non-space character', () => {
    const samples = ['"', '"""', 'a"b"c"', ':"', 'x:"', '\u0000 \uFFFF', 'x'.repeat(5000)];
    for (const text of samples) {
      const { query } = tokeniseSearch(text);
      expect(query.replace(/\s/g, '')).toBe(text.replace(/\s/g, ''));
    }
  });
});

describe('hasFreeWords', () => {
  it.each([
    ['in:general', false],
    ['from:me after:2026-01-01', false],
    ['in:', true],
    ['hello in:general', true],
  ])('%j → %s', (text, expected) => {
    expect(hasFreeWords(text)).toBe(expected);
  });
});
