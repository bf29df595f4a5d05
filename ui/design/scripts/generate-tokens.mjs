// Writes design/tokens.json from design/tokens.css: `npm run tokens`.
// The derivation is TypeScript shared with the tests, so it is loaded through Vite's module runner.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const { module } = await runnerImport(here('./tokenFile.ts'));
const css = readFileSync(here('../tokens.css'), 'utf8');
writeFileSync(here('../tokens.json'), module.tokenFileText(css));
console.log('Wrote design/tokens.json');
