// The syntax highlighter the script worker runs: highlight.js's common languages plus the
// few more that file names map to. hvHighlight answers JSON text, never throws:
// {"language": id, "tree": [node...]} where a node is a text or {"s": scope, "c": [node...]},
// or {"error": text} for an unknown language or a failure.
import hljs from 'highlight.js/lib/common';
import dart from 'highlight.js/lib/languages/dart';
import groovy from 'highlight.js/lib/languages/groovy';
import scala from 'highlight.js/lib/languages/scala';

hljs.registerLanguage('dart', dart);
hljs.registerLanguage('groovy', groovy);
hljs.registerLanguage('scala', scala);
hljs.configure({ ignoreUnescapedHTML: true, throwUnescapedHTML: false });

// Automatic detection only weighs the languages that file names map to.
const AUTO_SUBSET = ['dart', 'java', 'kotlin', 'python', 'javascript', 'typescript', 'rust', 'go',
  'ruby', 'php', 'swift', 'c', 'cpp', 'csharp', 'json', 'yaml', 'xml', 'css', 'scss', 'bash',
  'sql', 'markdown', 'groovy', 'ini', 'scala'];

function compact(node) {
  if (typeof node === 'string') return node;
  const out = { c: (node.children || []).map(compact) };
  if (node.scope) out.s = node.scope;
  else if (node.language) out.s = 'language-' + node.language;
  return out;
}

// The script engine has no globalThis; a sloppy-mode function's this is the global object.
const globalObject = new Function('return this')();
// Tokens that say most about a language; strings, numbers and punctuation say little.
const WEIGHTS = { keyword: 3, built_in: 2, type: 2, literal: 1, meta: 2, 'title.function': 1, 'title.class': 1,
  title: 1, variable: 1, comment: 1 };

function scopedCount(node) {
  if (typeof node === 'string') return 0;
  let n = (node.scope && WEIGHTS[node.scope]) || 0;
  for (const child of node.children || []) n += scopedCount(child);
  return n;
}

// highlight.js's own relevance score comes out as 0 under this engine, so detection
// ranks the candidates by how many tokens each one recognises; a language that meets
// text it calls illegal drops out. Ties go to the earlier language of the list.
function detect(code) {
  let best = { language: '', _emitter: { rootNode: { children: [code] } } };
  let bestScore = 0;
  for (const language of AUTO_SUBSET) {
    const result = hljs.highlight(code, { language, ignoreIllegals: false });
    if (result.illegal) continue;
    const score = scopedCount(result._emitter.rootNode);
    if (score > bestScore) {
      best = result;
      bestScore = score;
    }
  }
  return best;
}

globalObject.hvHighlight = function (code, language) {
  try {
    let result;
    if (language) {
      if (!hljs.getLanguage(language)) return JSON.stringify({ error: 'unknown language: ' + language });
      result = hljs.highlight(code, { language, ignoreIllegals: true });
    } else {
      result = detect(code);
    }
    return JSON.stringify({ language: result.language || '', tree: compact(result._emitter.rootNode).c });
  } catch (e) {
    return JSON.stringify({ error: String(e && e.message ? e.message : e) });
  }
};
