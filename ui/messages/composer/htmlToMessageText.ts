const richSelector =
  'strong,b,em,i,s,del,strike,a[href],code,pre,h1,h2,h3,h4,h5,h6,ul,ol,blockquote,table';
const blockTags = new Set([
  'P',
  'DIV',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
  'UL',
  'OL',
  'BLOCKQUOTE',
  'PRE',
  'TABLE',
  'HR',
  'SECTION',
  'ARTICLE',
  'LI',
  'MAIN',
  'HEADER',
  'FOOTER',
]);
const silentTags = new Set(['SCRIPT', 'STYLE', 'META', 'LINK', 'TITLE', 'IMG']);
const blockSelector = [...blockTags].join(',');
const linkSchemes = /^(?:https?:\/\/|mailto:)/i;
const htmlWhiteSpace = /[ \t\n\f\r]+/g;

/** Which marks already wrap the text being gathered, so nested styling is not marked twice. */
interface Marks {
  bold: boolean;
  italic: boolean;
  strike: boolean;
}

/**
 * Converts pasted HTML into message text with the same formatting, or answers null when the
 * ordinary paste should happen (nothing rich in it, or a paste from a code editor).
 */
export function htmlToMessageText(html: string): string | null {
  const document = new DOMParser().parseFromString(html, 'text/html');
  const elements = [...document.body.querySelectorAll<HTMLElement>('*')];
  if (elements.some((el) => el.style?.whiteSpace === 'pre') || !elements.some(isRich)) return null;
  const text = blocksOf(document.body)
    .join('\n\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
  return text || null;
}

function isRich(el: HTMLElement): boolean {
  const normalB = el.tagName === 'B' && el.style?.fontWeight === 'normal';
  return (el.matches(richSelector) && !normalB) || isBold(el) || isItalic(el);
}

function isBold(el: Element): boolean {
  const weight = (el as HTMLElement).style?.fontWeight ?? '';
  if (weight) return weight === 'bold' || Number(weight) >= 600;
  return el.tagName === 'B' || el.tagName === 'STRONG';
}

function isItalic(el: Element): boolean {
  const style = (el as HTMLElement).style?.fontStyle ?? '';
  if (style) return style === 'italic';
  return el.tagName === 'I' || el.tagName === 'EM';
}

function isBlock(el: Element): boolean {
  return blockTags.has(el.tagName);
}

/** Walks a container's children into blocks, gathering inline content into paragraphs. */
function blocksOf(container: Element): string[] {
  const blocks: string[] = [];
  let paragraph = '';
  const close = () => {
    if (paragraph.trim()) blocks.push(paragraph.trim());
    paragraph = '';
  };
  for (const child of container.childNodes) {
    if (!(child instanceof Element)) {
      paragraph += inlineText(child);
    } else if (isBlock(child)) {
      close();
      blocks.push(...blockOf(child));
    } else if (child.querySelector(blockSelector)) {
      // Word processors wrap whole documents in an inline element (Google Docs uses a <b>);
      // walking into it keeps the paragraphs inside apart.
      close();
      blocks.push(...blocksOf(child));
    } else paragraph += inlineText(child);
  }
  close();
  return blocks;
}

/** The blocks one block element gives. */
function blockOf(el: Element): string[] {
  const tag = el.tagName;
  if (/^H[1-6]$/.test(tag)) {
    // A heading is bold already; browsers copy its weight into the style, which adds nothing.
    const text = childrenText(el, { ...noMarks, bold: true });
    return [`${'#'.repeat(Math.min(Number(tag[1]), 3))} ${text.trim()}`];
  }
  if (tag === 'UL' || tag === 'OL') return [listLines(el, 0).join('\n')];
  if (tag === 'PRE') return ['```\n' + (el.textContent ?? '').replace(/\n$/, '') + '\n```'];
  if (tag === 'BLOCKQUOTE') {
    const inner = blocksOf(el).join('\n\n');
    return [
      inner
        .split('\n')
        .map((line) => (line ? `> ${line}` : '>'))
        .join('\n'),
    ];
  }
  if (tag === 'TABLE') return tableLines(el as HTMLTableElement);
  if (tag === 'HR') return ['---'];
  if (isBold(el) || isItalic(el)) return [inlineText(el).trim()];
  return blocksOf(el);
}

/** One line per item, two spaces of indent per level, nested lists following their item. */
function listLines(list: Element, level: number): string[] {
  const ordered = list.tagName === 'OL';
  let number = ordered ? Number.parseInt(list.getAttribute('start') ?? '', 10) : 0;
  if (!Number.isFinite(number)) number = 1;
  const lines: string[] = [];
  for (const item of list.children) {
    if (item.tagName !== 'LI') continue;
    const marker = ordered ? `${number++}.` : '-';
    lines.push(`${'  '.repeat(level)}${marker} ${inlineText(item, noMarks, true).trim()}`);
    const nested = [...item.querySelectorAll('ul,ol')].filter(
      (l) => l.parentElement?.closest('li') === item,
    );
    for (const inner of nested) lines.push(...listLines(inner, level + 1));
  }
  return lines;
}

/** A table as "| a | b |" rows with a separator line after the first row. */
function tableLines(table: HTMLTableElement): string[] {
  const rows = [...table.rows].map((row) =>
    [...row.cells].map((cell) => inlineText(cell).trim().replace(/\|/g, '\\|')),
  );
  const [first] = rows;
  if (!first) return [];
  const lines = rows.map((cells) => `| ${cells.join(' | ')} |`);
  lines.splice(1, 0, `|${' --- |'.repeat(first.length)}`);
  return [lines.join('\n')];
}

const noMarks: Marks = { bold: false, italic: false, strike: false };

/** The inline text of a node with its formatting written as marks. */
function inlineText(node: Node, marks: Marks = noMarks, skipLists = false): string {
  if (node.nodeType === Node.TEXT_NODE)
    return (node.textContent ?? '').replace(htmlWhiteSpace, ' ');
  if (!(node instanceof Element)) return '';
  const tag = node.tagName;
  if (tag === 'BR') return '\n';
  if (silentTags.has(tag) || (skipLists && (tag === 'UL' || tag === 'OL'))) return '';
  if (tag === 'CODE') return `\`${node.textContent ?? ''}\``;
  const href = node.getAttribute('href')?.trim() ?? '';
  if (tag === 'A' && linkSchemes.test(href)) {
    const label = (node.textContent ?? '').replace(htmlWhiteSpace, ' ').trim();
    return label === href ? href : `[${label}](${href})`;
  }
  const bold = !marks.bold && isBold(node);
  const italic = !marks.italic && isItalic(node);
  const strike = !marks.strike && ['S', 'DEL', 'STRIKE'].includes(tag);
  const inner = {
    bold: marks.bold || bold,
    italic: marks.italic || italic,
    strike: marks.strike || strike,
  };
  let text = childrenText(node, inner, skipLists);
  if (bold) text = wrap(text, '**');
  if (italic) text = wrap(text, '*');
  if (strike) text = wrap(text, '~~');
  return text;
}

/** The inline text of an element's children. */
function childrenText(el: Element, marks: Marks, skipLists = false): string {
  return [...el.childNodes].map((child) => inlineText(child, marks, skipLists)).join('');
}

/** Puts marks around the trimmed core of a text, leaving its outer white space outside. */
function wrap(text: string, mark: string): string {
  const core = text.trim();
  if (!core) return text;
  const lead = text.slice(0, text.length - text.trimStart().length);
  const trail = text.slice(text.trimEnd().length);
  return `${lead}${mark}${core}${mark}${trail}`;
}
