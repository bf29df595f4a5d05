/** The settings that drive the scan of one language. */
export interface LanguageEntry {
  lineComments: readonly string[];
  blockComment?: readonly [opener: string, closer: string];
  strings: readonly string[];
  multilineStrings: readonly string[];
  keywords: ReadonlySet<string>;
  ignoreCase?: boolean;
  keys?: boolean;
  markup?: boolean;
}

/** Common names of languages, mapped onto the entries of the language table. */
export const languageAliases: Readonly<Record<string, string>> = {
  javascript: 'js',
  jsx: 'js',
  ts: 'js',
  tsx: 'js',
  typescript: 'js',
  node: 'js',
  mjs: 'js',
  deno: 'js',
  py: 'python',
  python3: 'python',
  sh: 'bash',
  shell: 'bash',
  zsh: 'bash',
  console: 'bash',
  psql: 'sql',
  postgres: 'sql',
  postgresql: 'sql',
  yml: 'yaml',
  toml: 'yaml',
  scss: 'css',
  xml: 'html',
  svg: 'html',
  jsonc: 'json',
  golang: 'go',
  rs: 'rust',
  cpp: 'c',
  'c++': 'c',
  h: 'c',
  csharp: 'java',
  'c#': 'java',
  cs: 'java',
  kotlin: 'java',
  kt: 'java',
  swift: 'java',
  rb: 'ruby',
};

const words = (list: string): ReadonlySet<string> => new Set(list.split(' '));
const cBlock = ['/*', '*/'] as const;
const dq = '"';
const sq = "'";
const bq = '`';

/** The languages the code colouring knows, by their table name. */
export const languages: Readonly<Record<string, LanguageEntry>> = {
  js: {
    lineComments: ['//'],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [bq],
    keywords: words(
      'async await break case catch class const continue debugger default delete do else enum export extends false finally for from function if implements import in instanceof interface let new null of private protected public return static super switch this throw true try type typeof undefined var void while yield',
    ),
  },
  python: {
    lineComments: ['#'],
    strings: [dq, sq],
    multilineStrings: ['"""', "'''"],
    keywords: words(
      'and as assert async await break class continue def del elif else except False finally for from global if import in is lambda None nonlocal not or pass raise return self True try while with yield',
    ),
  },
  sql: {
    lineComments: ['--'],
    blockComment: cBlock,
    strings: [sq],
    multilineStrings: [],
    ignoreCase: true,
    keywords: words(
      'add all alter and as asc begin between by case check commit constraint create cross delete desc distinct drop else end exists foreign from full function group having if in index inner insert into is join key left like limit not null offset on or order outer primary references returning returns right rollback select set table then union unique update using values view when where with',
    ),
  },
  bash: {
    lineComments: ['#'],
    strings: [dq, sq],
    multilineStrings: [],
    keywords: words(
      'alias case cd do done echo elif else esac exit export fi for function if in local read return set shift then unset until while',
    ),
  },
  json: {
    lineComments: [],
    strings: [dq],
    multilineStrings: [],
    keywords: words('true false null'),
  },
  yaml: {
    lineComments: ['#'],
    strings: [dq, sq],
    multilineStrings: [],
    keys: true,
    keywords: words('true false null yes no'),
  },
  css: {
    lineComments: [],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [],
    keys: true,
    keywords: words(
      'important media import from to and not only supports keyframes root hover focus active',
    ),
  },
  html: { lineComments: [], strings: [], multilineStrings: [], keywords: new Set(), markup: true },
  go: {
    lineComments: ['//'],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [bq],
    keywords: words(
      'break case chan const continue default defer else fallthrough false for func go goto if import interface map nil package range return select struct switch true type var',
    ),
  },
  rust: {
    lineComments: ['//'],
    blockComment: cBlock,
    strings: [dq],
    multilineStrings: [],
    keywords: words(
      'as async await break const continue crate else enum extern false fn for if impl in let loop match mod move mut pub ref return self Self static struct super trait true type unsafe use where while',
    ),
  },
  c: {
    lineComments: ['//'],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [],
    keywords: words(
      'auto break case catch char class const continue default delete do double else enum extern false float for friend if inline int long namespace new nullptr private protected public return short signed sizeof static struct switch template this throw true try typedef typename union unsigned using virtual void volatile while',
    ),
  },
  java: {
    lineComments: ['//'],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [],
    keywords: words(
      'abstract assert boolean break byte case catch char class const continue default do double else enum extends false final finally float for if implements import instanceof int interface long native new null override package private protected public return short static super switch this throw throws true try val var void volatile while',
    ),
  },
  ruby: {
    lineComments: ['#'],
    strings: [dq, sq],
    multilineStrings: [],
    keywords: words(
      'alias and begin break case class def do else elsif end ensure false for if in module next nil not or raise rescue return self super then true unless until when while yield',
    ),
  },
  php: {
    lineComments: ['//', '#'],
    blockComment: cBlock,
    strings: [dq, sq],
    multilineStrings: [],
    keywords: words(
      'abstract and array as break case catch class const continue default do echo else elseif extends false final finally fn for foreach function if implements include interface namespace new null or private protected public require return static switch throw trait true try use var while',
    ),
  },
};

/** Finds the language entry for a fence's language word, or undefined when none fits. */
export function findLanguage(word: string | null | undefined): LanguageEntry | undefined {
  const key = (word ?? '').trim().toLowerCase();
  const name = Object.hasOwn(languageAliases, key) ? languageAliases[key] : key;
  return name !== undefined && Object.hasOwn(languages, name) ? languages[name] : undefined;
}
