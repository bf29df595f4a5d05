// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { highlightCode, maxHighlightLength, type Token } from './highlightCode';
import { findLanguage } from './languages';

const t = (kind: Token['kind'], text: string): Token => ({ kind, text });

describe('findLanguage', () => {
  it.each([
    ['tsx', 'js'],
    ['typescript', 'js'],
    [' Node ', 'js'],
    ['PY', 'python'],
    ['c++', 'c'],
    ['c#', 'java'],
    ['svg', 'html'],
    ['toml', 'yaml'],
    ['php', 'php'],
  ])('maps %j onto the %s rules', (word, name) => {
    expect(findLanguage(word)).toBe(findLanguage(name));
    expect(findLanguage(word)).toBeDefined();
  });

  it.each([['cobol'], [''], [null], [undefined], ['constructor'], ['__proto__']])(
    'finds nothing for %j',
    (word) => {
      expect(findLanguage(word)).toBeUndefined();
    },
  );
});

describe('highlightCode', () => {
  it.each<[string, string | undefined, Token[]]>([
    ['foo(1)', 'js', [t('function', 'foo'), t('plain', '('), t('number', '1'), t('plain', ')')]],
    ['foo (x)', 'js', [t('function', 'foo'), t('plain', ' (x)')]],
    ['SELECT id', 'sql', [t('keyword', 'SELECT'), t('plain', ' id')]],
    ['true True', 'python', [t('plain', 'true '), t('keyword', 'True')]],
    ['name: x', 'yaml', [t('function', 'name'), t('plain', ': x')]],
    ['a :', 'yaml', [t('plain', 'a :')]],
    ['color: red', 'css', [t('function', 'color'), t('plain', ': red')]],
    ['x1', 'js', [t('plain', 'x1')]],
    ['a+1', 'js', [t('plain', 'a+'), t('number', '1')]],
    ['0x1F_A 1.5e-3', 'js', [t('number', '0x1F_A'), t('plain', ' '), t('number', '1.5e-3')]],
    ['$x = 1', 'php', [t('plain', '$x = '), t('number', '1')]],
    ['a // b\nc', 'js', [t('plain', 'a '), t('comment', '// b'), t('plain', '\nc')]],
    ['# note\nls', 'bash', [t('comment', '# note'), t('plain', '\nls')]],
    ['/* a\nb */x', 'c', [t('comment', '/* a\nb */'), t('plain', 'x')]],
    ['/* open', 'go', [t('comment', '/* open')]],
    ['"open\nx', 'js', [t('string', '"open'), t('plain', '\nx')]],
    ['`a\nb`;', 'js', [t('string', '`a\nb`'), t('plain', ';')]],
    ['"a\\"b" c', 'js', [t('string', '"a\\"b"'), t('plain', ' c')]],
    ['"""doc\n"""', 'python', [t('string', '"""doc\n"""')]],
    ["'it''s'", 'sql', [t('string', "'it''s'")]],
    ['-- a\nSelect', 'psql', [t('comment', '-- a'), t('plain', '\n'), t('keyword', 'Select')]],
    ['# php\n// too', 'php', [t('comment', '# php'), t('plain', '\n'), t('comment', '// too')]],
    ['abc  def', 'js', [t('plain', 'abc  def')]],
    ['fn main', 'rust', [t('keyword', 'fn'), t('plain', ' main')]],
    ['foo-bar()', 'js', [t('function', 'foo-bar'), t('plain', '()')]],
  ])('colours %j as %s', (code, language, tokens) => {
    expect(highlightCode(code, language)).toEqual(tokens);
  });

  it.each<[string, Token[]]>([
    ['<!-- a -->', [t('comment', '<!-- a -->')]],
    ['<!-- open', [t('comment', '<!-- open')]],
    ['<a href="x">', [t('tag', '<a href='), t('string', '"x"'), t('tag', '>')]],
    [
      'x <b>y</b> < z',
      [
        t('plain', 'x '),
        t('tag', '<b>'),
        t('plain', 'y'),
        t('tag', '</b>'),
        t('plain', ' '),
        t('plain', '<'),
        t('plain', ' z'),
      ],
    ],
    ["<p class='a", [t('tag', '<p class='), t('string', "'a")]],
  ])('splits the markup %j', (code, tokens) => {
    expect(highlightCode(code, 'html')).toEqual(tokens);
  });

  it('leaves an unknown language as one plain token', () => {
    expect(highlightCode('let x = 1', 'brainfork')).toEqual([t('plain', 'let x = 1')]);
  });

  it('leaves over-long code as one plain token', () => {
    const code = 'let x;\n'.repeat(Math.ceil(maxHighlightLength / 7) + 1);
    expect(highlightCode(code, 'js')).toEqual([t('plain', code)]);
  });
});

/** A small seeded generator so that a failing case can be replayed. */
function randomText(seed: number, length: number, alphabet: string): string {
  let state = seed;
  let out = '';
  for (let i = 0; i < length; i += 1) {
    state = (state * 1103515245 + 12345) % 2147483648;
    out += alphabet.charAt(state % alphabet.length);
  }
  return out;
}

describe('highlightCode on any input', () => {
  const alphabet = 'ab1_$-:(){}"\'`\\/*#<>!=\n \t.xX0e+é😀';
  const languagesToTry = [
    'js',
    'python',
    'sql',
    'bash',
    'json',
    'yaml',
    'css',
    'html',
    'go',
    'rust',
    'c',
    'java',
    'ruby',
    'php',
  ];

  it.each(languagesToTry)('gives tokens that join back to the input in %s', (language) => {
    for (let seed = 1; seed <= 200; seed += 1) {
      const code = randomText(seed * 7919, 1 + (seed % 80), alphabet);
      const tokens = highlightCode(code, language);
      expect(tokens.map((token) => token.text).join('')).toBe(code);
      expect(tokens.every((token) => token.text.length > 0)).toBe(true);
    }
  });

  it.each(languagesToTry)('joins neighbouring tokens of one kind in %s', (language) => {
    if (language === 'html') return;
    for (let seed = 1; seed <= 50; seed += 1) {
      const tokens = highlightCode(randomText(seed, 60, alphabet), language);
      tokens.slice(1).forEach((token, i) => expect(token.kind).not.toBe(tokens[i]?.kind));
    }
  });
});

describe('highlightCode on adversarial input', () => {
  it.each([
    ['js', '"\\'.repeat(9000)],
    ['js', '/*'.repeat(9000)],
    ['python', '"""'.repeat(6000)],
    ['c', 'a '.repeat(9000) + '('],
    ['css', 'a-'.repeat(9000) + ':'],
    ['html', '<!--'.repeat(4500)],
    ['html', '<a "'.repeat(4500)],
    ['sql', '1e'.repeat(9000)],
  ])('gives tokens that join back to the input in %s', (language, code) => {
    expect(
      highlightCode(code, language)
        .map((token) => token.text)
        .join(''),
    ).toBe(code);
  });
});
