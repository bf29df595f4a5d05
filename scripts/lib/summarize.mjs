// Counts test cases across JUnit reports and step results, and prints "N passed, N failed".
// Usage: node summarize.mjs REPORT_DIR   (reads *.xml and steps.txt lines "passed|failed NAME")
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;
const failures = [];

for (const file of readdirSync(dir).filter((name) => name.endsWith('.xml')).sort()) {
  const xml = readFileSync(path.join(dir, file), 'utf8');
  const cases = xml.matchAll(/<testcase\b([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g);
  for (const [, attributes, , body = ''] of cases) {
    const name = /\bname="([^"]*)"/.exec(attributes)?.[1] ?? '?';
    if (/<(failure|error)\b/.test(body)) {
      failed += 1;
      failures.push(`${file}: ${name}`);
    } else if (/<skipped\b/.test(body)) {
      skipped += 1;
    } else {
      passed += 1;
    }
  }
}

const steps = path.join(dir, 'steps.txt');
if (existsSync(steps)) {
  for (const line of readFileSync(steps, 'utf8').split('\n').filter(Boolean)) {
    const [result, ...name] = line.split(' ');
    if (result === 'passed') passed += 1;
    else {
      failed += 1;
      failures.push(`step: ${name.join(' ')}`);
    }
  }
}

if (failures.length) console.log(`Failed:\n  ${failures.join('\n  ')}`);
if (skipped) console.log(`${skipped} skipped`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
