// The TeX typesetter the script worker runs, and the diagram browser's typesetter page and
// its Web Workers: MathJax 3 with the lite DOM adaptor (no browser needed), TeX input with
// the AMS and common packages, SVG output with local font paths. hvTex answers JSON text,
// never throws: {"svg": markup} or {"error": text} for a TeX error (unknown command,
// unbalanced braces, ...).
import { mathjax } from 'mathjax-full/js/mathjax.js';
import { TeX } from 'mathjax-full/js/input/tex.js';
import { SVG } from 'mathjax-full/js/output/svg.js';
import { liteAdaptor } from 'mathjax-full/js/adaptors/liteAdaptor.js';
import { RegisterHTMLHandler } from 'mathjax-full/js/handlers/html.js';
import 'mathjax-full/js/input/tex/base/BaseConfiguration.js';
import 'mathjax-full/js/input/tex/ams/AmsConfiguration.js';
import 'mathjax-full/js/input/tex/newcommand/NewcommandConfiguration.js';

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);

// A TeX error (unknown command, unbalanced braces) must come back as an error, not as red
// markup in the formula, so that the caller shows the source instead.
const tex = new TeX({
  packages: ['base', 'ams', 'newcommand'],
  formatError: (jax, err) => { throw err; },
});
const svg = new SVG({ fontCache: 'local' });
const doc = mathjax.document('', { InputJax: tex, OutputJax: svg });

const globalObject = new Function('return this')();

// TeX nested deeper than this many braces is not typeset: MathJax's parser goes down once
// per level, and the app's script engine, stopped at its time limit deep down in such a
// formula, was seen to crash now and then. No formula a person writes comes near it.
const kMaxBraceDepth = 1000;

function braceDepth(source) {
  let depth = 0;
  let most = 0;
  for (let i = 0; i < source.length; i++) {
    const c = source.charCodeAt(i);
    if (c === 92) {
      i++;  // an escaped character: "\{" is a brace of the text, not a group
    } else if (c === 123) {
      depth++;
      if (depth > most) most = depth;
    } else if (c === 125 && depth > 0) {
      depth--;
    }
  }
  return most;
}

globalObject.hvTex = function (source, display) {
  try {
    if (braceDepth(String(source)) > kMaxBraceDepth) {
      return JSON.stringify({ error: 'groups nested more than ' + kMaxBraceDepth + ' deep' });
    }
    const isDisplay = display === 'true' || display === true;
    const node = doc.convert(source, { display: isDisplay });
    return JSON.stringify({ svg: adaptor.innerHTML(node) });
  } catch (e) {
    return JSON.stringify({ error: String(e && e.message ? e.message : e) });
  }
};

// How many formulas have numbered their glyphs' ids so far (each picture's ids carry the
// next number: "MJX-7-TEX-I-1D465"). A caller that typesets on several engines reads it to
// number the pictures as one engine would have.
globalObject.hvTexNumbered = function () {
  return svg.fontCache.nextID;
};
