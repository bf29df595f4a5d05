import { deriveTokens } from './deriveTokens';

/** The exact text of tokens.json for a style sheet, so the committed file can be compared with a fresh one. */
export function tokenFileText(css: string): string {
  return JSON.stringify(deriveTokens(css), null, 2) + '\n';
}
