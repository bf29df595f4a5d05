// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  mentionPattern,
  mentionsName,
  splitTextSpans,
  taggableChannels,
  type TextSpan,
} from './textSpans';

const channels = taggableChannels([
  { id: 'c1', name: 'general', kind: 'public' },
  { id: 'c2', name: 'Design-Team', kind: 'private' },
  { id: 'd1', name: 'secret', kind: 'dm' },
  { id: 'c3', name: null, kind: 'public' },
]);
const t = (text: string): TextSpan => ({ type: 'text', text });
const m = (text: string): TextSpan => ({ type: 'mention', text });
const c = (text: string, channelId: string): TextSpan => ({ type: 'channel', text, channelId });

describe('splitTextSpans', () => {
  it.each<[string, string[], TextSpan[]]>([
    ['hi @Ann Lee!', ['Ann', 'Ann Lee'], [t('hi '), m('@Ann Lee'), t('!')]],
    ['@Ann and @Ann', ['Ann'], [m('@Ann'), t(' and '), m('@Ann')]],
    ['@Annie', ['Ann'], [t('@Annie')]],
    ['@Ann-x', ['Ann'], [t('@Ann-x')]],
    ['mail@Ann', ['Ann'], [t('mail@Ann')]],
    ['@Ann.', ['Ann'], [m('@Ann'), t('.')]],
    ['@a.b+c (x)', ['a.b+c (x)'], [m('@a.b+c (x)')]],
    ['@Ann', [], [t('@Ann')]],
    ['@Ann', [''], [t('@Ann')]],
    ['see #General now', [], [t('see '), c('#General', 'c1'), t(' now')]],
    ['#design-team', [], [c('#design-team', 'c2')]],
    ['#secret #nothing x#general', [], [t('#secret #nothing x#general')]],
    ['@Ann #general', ['Ann'], [m('@Ann'), t(' '), c('#general', 'c1')]],
  ])('splits %j', (text, names, spans) => {
    expect(splitTextSpans(text, mentionPattern(names), channels)).toEqual(spans);
  });
});

describe('mentionsName', () => {
  it.each([
    ['hi @Ann Lee', 'Ann', true],
    ['hi @Ann Lee', 'Ann Lee', true],
    ['hi @Annie', 'Ann', false],
    ['hi Ann', 'Ann', false],
    ['x @(a)', '(a)', true],
    ['x @Ann', '', false],
  ])('%j mentions %j: %s', (text, name, expected) => {
    expect(mentionsName(text, name)).toBe(expected);
  });
});
