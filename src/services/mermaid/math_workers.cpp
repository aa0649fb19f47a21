#include "services/mermaid/math_workers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hv {

namespace {

/// Starts the workers; see mathWorkersStartScript. A function of (source, count, waitMs),
/// set on the page by a script of its own: the batches' functions it leaves behind keep
/// their script's text alive, which must not be the one that carries the bundle.
///
/// A batch is handed out in chunks of up to 8 formulas (about four per worker and batch), a
/// chunk to each worker that is free: a slow formula holds up its own chunk only, and the
/// chunks are few enough that passing messages costs nothing next to 3 ms a formula.
///
/// MathJax numbers the glyph ids of each picture from a counter of its engine
/// ("MJX-7-TEX-I-1D465"); each worker counts from its own start. The page gives every
/// picture the number the page's own typesetter would have given it, in the batch's order,
/// so that the answers are byte for byte those of one engine. Only the ids MathJax writes
/// are renumbered, a glyph path's id and a use's reference to it: a formula's text can make
/// neither element (text escapes "<"), nor set their attributes (a \mmlToken's id or href
/// lands on a group or a link).
const char* const kStart = R"JS((source, count, waitMs) => new Promise((resolve) => {
  const handler = () => {
    const typeset = ([t, d]) => {
      const before = hvTexNumbered();
      const answer = hvTex(t, d ? 'true' : 'false');
      return [answer, hvTexNumbered() !== before];
    };
    self.onmessage = (e) => {
      const m = e.data;
      self.postMessage({batch: m.batch, from: m.from, answers: m.items.map(typeset)});
    };
    self.postMessage({ready: typeset(['x', false])[0].startsWith('{"svg"')});
  };
  const pool = (workers) => {
    const glyphIds = /(<(?:path|use)(?:\s[^>]*?)?\s(?:id|xlink:href)="#?)MJX-\d+-/g;
    const renumber = (answer, n) => {
      const o = JSON.parse(answer);
      return typeof o.svg === 'string' ? JSON.stringify({svg: o.svg.replace(glyphIds, '$1MJX-' + n + '-')}) : answer;
    };
    let pictures = 0;
    let batches = 0;
    let broken = '';
    let current = null;
    let tail = Promise.resolve();
    const fail = (why) => {
      broken = broken || why;
      if (current) current.fail();
    };
    for (const w of workers) {
      w.onmessage = (e) => {
        if (!current || !e.data || e.data.batch !== current.batch) return;
        try {
          current.answered(w, e.data);
        } catch (err) {
          fail(String(err && err.message ? err.message : err));
        }
      };
      w.onerror = (e) => {
        e.preventDefault();
        fail(e.message || 'script error');
      };
      w.onmessageerror = () => fail('unreadable message');
    }
    const run = (items) => new Promise((resolve, reject) => {
      if (broken) {
        reject(new Error('A typesetting worker failed: ' + broken));
        return;
      }
      const answers = new Array(items.length);
      const numbered = new Array(items.length);
      const size = Math.max(1, Math.min(8, Math.floor(items.length / (workers.length * 4))));
      let next = 0;
      let busy = 0;
      let inOrder = 0;
      const batch = ++batches;
      const give = (w) => {
        if (next >= items.length) return;
        const from = next;
        next = Math.min(items.length, from + size);
        ++busy;
        w.postMessage({batch, from, items: items.slice(from, next)});
      };
      const finish = () => {
        current = null;
        resolve(answers);
      };
      current = {
        batch,
        answered: (w, m) => {
          for (let k = 0; k < m.answers.length; ++k) {
            answers[m.from + k] = m.answers[k][0];
            numbered[m.from + k] = m.answers[k][1];
          }
          --busy;
          while (inOrder < items.length && answers[inOrder] !== undefined) {
            if (numbered[inOrder]) answers[inOrder] = renumber(answers[inOrder], ++pictures);
            ++inOrder;
          }
          give(w);
          if (busy === 0) finish();
        },
        fail: () => {
          current = null;
          reject(new Error('A typesetting worker failed: ' + broken));
        },
      };
      for (const w of workers) give(w);
      if (busy === 0) finish();
    });
    return (items) => (tail = tail.then(() => run(items), () => run(items)));
  };
  const workers = [];
  let url = '';
  let ready = 0;
  let timer = 0;
  let settled = false;
  const settle = (why) => {
    if (settled) return;
    settled = true;
    clearTimeout(timer);
    if (url) URL.revokeObjectURL(url);
    for (const w of workers) {
      w.onmessage = null;
      w.onerror = null;
      if (why) w.terminate();
    }
    if (!why) window.__hvTexOnWorkers = pool(workers);
    resolve(why);
  };
  try {
    url = URL.createObjectURL(new Blob([source, '\n;(', handler.toString(), ')();\n'], {type: 'text/javascript'}));
    timer = setTimeout(() => settle('not all of them were ready within ' + waitMs + ' ms'), waitMs);
    for (let i = 0; i < count; ++i) {
      const w = new Worker(url);
      workers.push(w);
      w.onmessage = (e) => {
        if (!e.data || e.data.ready !== true) settle('one could not typeset');
        else if (++ready === count) settle('');
      };
      w.onerror = (e) => {
        e.preventDefault();
        settle('one failed: ' + (e.message || 'script error'));
      };
    }
  } catch (e) {
    settle(String(e && e.message ? e.message : e));
  }
}))JS";

QString formulasLiteral(const QList<QPair<QString, bool>>& formulas) {
  QJsonArray all;
  for (const auto& [tex, display] : formulas) all.append(QJsonArray{tex, display});
  return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

}  // namespace

QString scriptString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString mathWorkersSetupScript() {
  return QStringLiteral("() => { window.__hvStartTexWorkers = ") + QLatin1String(kStart) +
         QStringLiteral("; return null; }");
}

QString mathWorkersStartScript(const QString& bundle, int count, int waitMs) {
  return QStringLiteral("() => window.__hvStartTexWorkers(") + scriptString(bundle) +
         QStringLiteral(", %1, %2)").arg(count).arg(waitMs);
}

QString mathWorkersBatchScript(const QList<QPair<QString, bool>>& formulas) {
  return QStringLiteral("() => window.__hvTexOnWorkers(") + formulasLiteral(formulas) + QLatin1Char(')');
}

QString mathPageBatchScript(const QList<QPair<QString, bool>>& formulas) {
  return QStringLiteral("() => ") + formulasLiteral(formulas) +
         QStringLiteral(".map(([t, d]) => hvTex(t, d ? 'true' : 'false'))");
}

}  // namespace hv
