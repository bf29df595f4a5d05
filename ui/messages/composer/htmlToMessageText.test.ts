import { describe, expect, it } from 'vitest';
import chromeWebPage from './fixtures/chrome-web-page.html?raw';
import googleDocs from './fixtures/google-docs.html?raw';
import libreOfficeWriter from './fixtures/libreoffice-writer.html?raw';
import vscode from './fixtures/vscode.html?raw';
import { htmlToMessageText } from './htmlToMessageText';

describe('htmlToMessageText on clipboard contents', () => {
  it('converts a web page copied in a browser', () => {
    expect(htmlToMessageText(chromeWebPage)).toBe(
      [
        '## Release notes',
        'This week we shipped **faster sync** and rewrote [the sync docs](https://example.com/docs/sync). See https://example.com/changelog or run `npm i banterly`.',
        '- Offline drafts\n- Better search\n  - *accent*-insensitive',
        '> It just works.\n>\n> — a happy user',
        '```\ngit pull\nmake\n```',
      ].join('\n\n'),
    );
  });

  it('leaves a paste from a code editor to the ordinary paste', () => {
    expect(htmlToMessageText(vscode)).toBeNull();
  });

  it('converts a word processor document in a normal-weight wrapper', () => {
    expect(htmlToMessageText(googleDocs)).toBe(
      '**Planning notes**\n\nWe meet *every* Monday.\n\n## Open points\n\nHiring, see [the plan](https://docs.example.com/d/1)',
    );
  });

  it('converts a desktop word processor document with a list and a table', () => {
    expect(htmlToMessageText(libreOfficeWriter)).toBe(
      [
        '**Agenda** for *Thursday*',
        '3. Budget | costs\n4. ~~Hiring~~ plan',
        '| **Name** | **Role** |\n| --- | --- |\n| Kim | a\\|b |',
      ].join('\n\n'),
    );
  });
});

describe('htmlToMessageText', () => {
  it.each<[string, string, string | null]>([
    ['gives up on text without formatting', '<p>just</p><p>words</p>', null],
    ['gives up on a normal-weight <b> alone', '<b style="font-weight:normal">x</b>', null],
    ['gives up on an empty result', '<b> </b>', null],
    [
      'keeps paragraphs inside a SECTION apart',
      '<section><p><b>One</b></p><p>Two</p></section>',
      '**One**\n\nTwo',
    ],
    ['keeps white space outside the marks', '<p>a<b> bold </b>b</p>', 'a **bold** b'],
    [
      'does not mark nested bold twice',
      '<p><strong><span style="font-weight:700">x</span></strong></p>',
      '**x**',
    ],
    [
      'reads a bold weight from the style',
      '<p><span style="font-weight: 600">x</span> <span style="font-style: italic">y</span></p>',
      '**x** *y*',
    ],
    [
      'treats <b> with a light weight as plain',
      '<p><b style="font-weight: 300">x</b> <i>y</i></p>',
      'x *y*',
    ],
    ['caps heading levels at three', '<h5>Deep</h5>', '### Deep'],
    [
      'does not mark a heading bold again',
      '<h1 style="font-weight:700">A <b>b</b> <i>c</i></h1>',
      '# A b *c*',
    ],
    [
      'gives up when a list item keeps white space as in code',
      '<ul><li style="white-space:pre">a</li></ul>',
      null,
    ],
    [
      'writes a bare link as its address',
      '<a href="https://x.org">https://x.org</a>',
      'https://x.org',
    ],
    [
      'writes other links in brackets without further marks',
      '<a href="MAILTO:a@b.c"><b>Mail</b> me</a>',
      '[Mail me](MAILTO:a@b.c)',
    ],
    [
      'drops the address of a link of another scheme',
      '<p><a href="javascript:alert(1)"><b>x</b></a></p>',
      '**x**',
    ],
    ['turns BR into a line feed', '<p><b>a</b><br>b</p>', '**a**\nb'],
    [
      'leaves out scripts, styles and images',
      '<p><b>a</b><img src="x.png"><script>bad()</script><style>p{}</style></p>',
      '**a**',
    ],
    ['writes a rule', '<p><b>a</b></p><hr><p>b</p>', '**a**\n\n---\n\nb'],
    [
      'writes a bold block with its marks',
      '<div style="font-weight:bold">Big <i>news</i></div>',
      '**Big *news***',
    ],
    ['gives nothing for a table without rows', '<table></table><p><b>x</b></p>', '**x**'],
    ['keeps no-break spaces', '<p><b>a</b>\u00a0\u00a0b</p>', '**a**\u00a0\u00a0b'],
    ['reduces runs of blank lines', '<p><b>a</b><br><br><br><br>b</p>', '**a**\n\nb'],
    [
      'quotes nested blocks with bare ">" lines between them',
      '<blockquote><p>a</p><blockquote><p><b>b</b></p></blockquote></blockquote>',
      '> a\n>\n> > **b**',
    ],
    ['numbers an ordered list from 1 by default', '<ol><li>a</li><li>b</li></ol>', '1. a\n2. b'],
  ])('%s', (_name, html, expected) => {
    expect(htmlToMessageText(html)).toBe(expected);
  });
});
