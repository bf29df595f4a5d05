#!/usr/bin/env node
// Script sizes of the UI per route: what each screen loads before it can paint, minified and
// Brotli-compressed (the host serves the assets Brotli-compressed). Builds the UI into a
// temporary folder with a chunk manifest, so ui/dist is left alone.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'banterly-sizes-'));

// Each route names the modules that must run before it paints; everything they import
// statically comes with them. Later pieces are loaded by the screen after its first paint.
// A start with a stored session paints the last user's cached frame first ("space frame +
// sidebar"), and loads the authentication client to read the session only after that paint; a
// start without a cached frame reads the session first ("session read, no cached frame"). The
// spaces list is the first screen of a start with a stored session and no cached place (someone
// in no space yet): it paints from the last user's cached list before the session is read, like
// the frame, or without that list reads the session first ("spaces list, no cache"); the frame's
// scripts load after its paint.
const boot = ['index.html'];
// A module that is also imported statically elsewhere is a shared chunk in the manifest
// ("_authClient-<hash>.js"): "@name" stands for that chunk.
const authClient = '@authClient';
const signedIn = [...boot, 'foundation/routes/SignedInRouter.tsx', 'app/routeTable.tsx'];
const shell = [...signedIn, 'foundation/routes/SpaceRoute.tsx'];
const routes = [
  ['entry', boot],
  ['session read, no cache', [...boot, authClient]],
  ['sign-in', [...boot, 'foundation/signin/SignInScreen.tsx']],
  ['spaces list /', [...signedIn, 'foundation/spaces/SpacesScreen.tsx']],
  ['spaces list, no cache', [...signedIn, authClient, 'foundation/spaces/SpacesScreen.tsx']],
  ['space frame + sidebar', shell],
  ['channel /s/:id/c/:id', [...shell, 'messages/channel/ChannelScreen.tsx']],
  ['people /s/:id/people', [...shell, 'spaces/people/PeopleScreen.tsx']],
  ['account /s/:id/you', [...shell, 'foundation/account/YouPage.tsx']],
];
// Loaded right after the frame paints (not on its critical path).
const deferred = [
  ['session read (auth client)', [authClient]],
  ['menus', ['foundation/shell/SpaceMenuPanel.tsx', 'foundation/shell/CreateMenuPanel.tsx']],
  ['toast stack', ['foundation/shared/ToastStack.tsx']],
];

try {
  execFileSync('npx', ['vite', 'build', '--manifest', '--outDir', out, '--emptyOutDir'], {
    cwd: ui,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const manifest = JSON.parse(readFileSync(join(out, '.vite/manifest.json'), 'utf8'));
  const sizes = new Map();
  const sizeOf = (file) => {
    if (!sizes.has(file)) {
      const bytes = readFileSync(join(out, file));
      const brotli = brotliCompressSync(bytes, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
      }).length;
      sizes.set(file, { min: bytes.length, brotli });
    }
    return sizes.get(file);
  };
  const closure = (keys, seen = new Set()) => {
    for (const named of keys) {
      const key = named.startsWith('@')
        ? Object.keys(manifest).find((k) => k.startsWith(`_${named.slice(1)}-`))
        : named;
      const entry = manifest[key];
      if (!entry) throw new Error(`no chunk for ${named} in the build`);
      if (seen.has(entry.file)) continue;
      seen.add(entry.file);
      closure(entry.imports ?? [], seen);
    }
    return seen;
  };
  const row = (name, files) => {
    let min = 0;
    let brotli = 0;
    for (const file of files) {
      min += sizeOf(file).min;
      brotli += sizeOf(file).brotli;
    }
    const kb = (n) => (n / 1000).toFixed(1).padStart(9);
    console.log(`${name.padEnd(26)}${String(files.size).padStart(7)}${kb(min)}${kb(brotli)}`);
  };
  console.log(`${'route (JS before paint)'.padEnd(26)} chunks   min KB  brotli KB`);
  for (const [name, keys] of routes) row(name, closure(keys));
  console.log(`${'deferred piece'.padEnd(26)} chunks   min KB  brotli KB`);
  const shellFiles = closure(shell);
  for (const [name, keys] of deferred) {
    const own = new Set([...closure(keys)].filter((file) => !shellFiles.has(file)));
    row(name, own);
  }
  const all = new Set(
    Object.values(manifest)
      .map((entry) => entry.file)
      .filter((f) => f.endsWith('.js')),
  );
  row('all scripts', all);
} finally {
  rmSync(out, { recursive: true, force: true });
}
