// Reports for the page's tests: made up with awkward names, or written by the real pellando, and
// read back the plain way.
import {execFileSync} from 'node:child_process';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

export const kTitles = ['Intra matrix similarities:', 'Inter matrix similarities:',
                        'Overall similarities:'];

export function fileTag(number) { return '[' + String(number).padStart(3, ' ') + ']'; }

export function valueText(value) {
  return Math.floor(value / 100000) + '.' + String(value % 100000).padStart(5, '0');
}

// The text of a report of `names` (Buffers) with values(table, row, column) for row < column,
// laid out as pellando lays it out, lines ending in CR LF.
export function reportBytes(names, values) {
  const parts = [];
  const text = (s) => parts.push(Buffer.from(s, 'latin1'));
  names.forEach((name, i) => {
    text(fileTag(i + 1) + '\t');
    parts.push(name);
    text('\r\n');
  });
  for (let table = 0; table < 3; ++table) {
    text('\r\n' + kTitles[table] + '\r\n\t');
    for (let i = 1; i < names.length; ++i) text(fileTag(i + 1) + '\t');
    text('\r\n');
    for (let row = 0; row + 1 < names.length; ++row) {
      let line = fileTag(row + 1) + '\t' + '\t'.repeat(row);
      for (let column = row + 1; column < names.length; ++column) {
        line += valueText(values(table, row, column)) + '\t';
      }
      text(line + '\r\n');
    }
  }
  return Buffer.concat(parts);
}

// A report taken apart: names (Buffers) and value(table, a, b) for any two files a != b. Rows
// are read when first asked for, so that a large report costs little more than its text.
export function parseReport(bytes) {
  const lines = bytes.toString('latin1').split('\r\n');
  const names = [];
  let at = 0;
  for (; lines[at] !== ''; ++at) {
    const tab = lines[at].indexOf('\t');
    names.push(Buffer.from(lines[at].slice(tab + 1), 'latin1'));
  }
  const count = names.length;
  const firstRow = [];
  for (let table = 0; table < 3; ++table) {
    at += 3;  // the empty line, the title, the heading
    firstRow.push(at);
    at += Math.max(0, count - 1);
  }
  const rows = new Map();
  const value = (table, a, b) => {
    if (a > b) [a, b] = [b, a];
    const key = table * count + a;
    if (!rows.has(key)) {
      rows.set(key, lines[firstRow[table] + a].split('\t')
                        .filter((field) => /^\d\.\d{5}$/.test(field))
                        .map((field) => Number(field.replace('.', ''))));
    }
    return rows.get(key)[b - a - 1];
  };
  return {names, count, value};
}

// How the page shows a name: invalid UTF-8 as U+FFFD, control characters as their pictures.
export function shownName(bytes) {
  return new TextDecoder('utf-8', {ignoreBOM: true}).decode(bytes).replace(
      /[\u0000-\u001f\u007f]/g,
      (c) => c === '\u007f' ? '\u2421' : String.fromCharCode(0x2400 + c.charCodeAt(0)));
}

// A generator of numbers from a seed (xorshift), the same on every run.
export function random(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 4294967296;
  };
}

// Writes `count` matrix files into `folder` in `families` groups (file i in family i % families,
// a base matrix with a little noise each) and returns pellando's report of them.
export function pellandoReport(pellando, folder, count, families, seed) {
  mkdirSync(folder, {recursive: true});
  const next = random(seed);
  const bases = Array.from({length: families}, () =>
    Buffer.from(Array.from({length: 128}, () => Math.floor(next() * 240))));
  for (let i = 0; i < count; ++i) {
    const bytes = Buffer.from(bases[i % families]);
    const noise = 1 + Math.floor(next() * 12);
    for (let k = 0; k < 128; ++k) bytes[k] += Math.floor(next() * noise);
    writeFileSync(join(folder, `m${String(i).padStart(5, '0')}.bin`), bytes);
  }
  return execFileSync(pellando, ['*.bin'], {cwd: folder, maxBuffer: 1 << 30,
                                            stdio: ['ignore', 'pipe', 'ignore']});
}
