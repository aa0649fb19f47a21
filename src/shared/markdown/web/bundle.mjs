// Bundles one entry script for the app's script worker (QJSEngine) with esbuild.
// Usage: node bundle.mjs <entry.js> <out.js> <node_modules folder>
//
// The worker's engine lacks a few things that the libraries take for granted, so their
// sources are adjusted as they are read:
// - Object.isFrozen(null) throws there (ES5) instead of answering true: the
//   highlighter's deep freeze walks into null members;
// - regular expressions have no Unicode property escapes (\p{...}): they become the
//   ASCII letters plus every code point from U+00AA up, which is what identifiers in
//   practice hold;
// - a pattern's "source" escapes every slash once more, also one already escaped ("\/"
//   reads back as "\\/", a backslash and a slash), so the patterns a grammar joins from
//   sources lose their slashes: an XML tag never found its "/>" or ">" end. One backslash
//   before each slash is dropped again (a slash needs none in a pattern built from text);
// - with the "u" flag the engine refuses some patterns ("Invalid regular expression") and
//   silently fails to match others (an escaped slash, a range up to \uFFFF), so a mode
//   never sees its end: Python's parameter list and XML's tags ran to the end of the
//   block. The grammars' patterns need no flag once the property escapes are gone, so
//   they drop their request for it.
import path from 'node:path';
import fs from 'node:fs';
import { createRequire } from 'node:module';

const [entry, outfile, nodeModules] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(nodeModules), 'noop.js'));
const esbuild = require('esbuild');

const LETTER = 'A-Za-z\\u00AA-\\uFFFF';
const fixes = [
  [/function deepFreeze\(obj\) \{/g,
    "function deepFreeze(obj) { if (obj === null || (typeof obj !== 'object' && typeof obj !== 'function')) return obj;"],
  [/let relevance = 0;/g, 'var relevance = 0;'],
  [/!Object\.isFrozen\(prop\)/g, '(prop !== null && !Object.isFrozen(prop))'],
  [/\[\\p\{XID_Start\}_\]/g, `[${LETTER}_]`],
  [/\\p\{XID_Continue\}\*/g, `[${LETTER}0-9_]*`],
  [/\\p\{L\}/g, LETTER],
  [/return re\.source;/g, "return re.source.replace(/\\\\\\//g, '/');"],
];

const engineFixes = {
  name: 'engine-fixes',
  setup(build) {
    build.onLoad({ filter: /highlight\.js[\\/](lib|es)[\\/].*\.js$/ }, async (args) => {
      let text = await fs.promises.readFile(args.path, 'utf8');
      for (const [from, to] of fixes) text = text.replace(from, to);
      text = text.replace(/unicodeRegex: true,/g, '');
      return { contents: text, loader: 'js' };
    });
  },
};

await esbuild.build({
  entryPoints: [entry],
  outfile,
  bundle: true,
  minify: !process.env.HV_BUNDLE_READABLE,
  format: 'iife',
  target: 'es2017',
  nodePaths: [path.resolve(nodeModules)],
  plugins: [engineFixes],
  logLevel: 'warning',
  legalComments: 'none',
});
