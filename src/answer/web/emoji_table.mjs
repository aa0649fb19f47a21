// Writes GitHub's emoji short names as "name<TAB>emoji" lines, one per name, for the
// answer text's ":name:" syntax. Run at build time by CMake: node emoji_table.mjs <gemoji index.js> <out>
import { writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [, , source, out] = process.argv;
const { gemoji } = await import(pathToFileURL(source).href);
const lines = [];
for (const entry of gemoji) {
  for (const name of entry.names) lines.push(`${name}\t${entry.emoji}`);
}
writeFileSync(out, lines.join('\n') + '\n');
