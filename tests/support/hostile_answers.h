// Answers a model could write to hurt the client: deep nesting, huge lines and tables,
// floods of formulas, images and emoji, broken text, runs of delimiters that never close.
// One generator per class, sized by a count; the tests render them small, the benchmark
// and the development service at the sizes that once crashed or blocked the app.
#pragma once

#include <QString>

#include <vector>

namespace hv::test {

/// `piece` `n` times.
inline QString repeated(const QString& piece, qsizetype n) {
  QString out;
  out.reserve(piece.size() * n);
  for (qsizetype i = 0; i < n; ++i) out += piece;
  return out;
}

/// One class of hostile answer.
struct HostileAnswerClass {
  const char* name;  ///< what the development service and the benchmark call it
  qsizetype size;    ///< the count that once crashed the app or blocked it for seconds
  QString (*make)(qsizetype n);
};

inline const std::vector<HostileAnswerClass>& hostileAnswerClasses() {
  static const std::vector<HostileAnswerClass> classes{
      // Emphasis opened n times, then closed n times: n levels of nested spans.
      {"emphasis-runs", 50000,
       [](qsizetype n) { return repeated(QStringLiteral("*a _b "), n) + repeated(QStringLiteral(" c_ d*"), n); }},
      {"nested-lists", 100000, [](qsizetype n) { return repeated(QStringLiteral("- "), n) + QStringLiteral("deep"); }},
      {"nested-quotes", 100000, [](qsizetype n) { return repeated(QStringLiteral(">"), n) + QStringLiteral(" deep"); }},
      {"nested-quote-lines", 2000,
       [](qsizetype n) {
         QString out;
         for (qsizetype i = 1; i <= n; ++i) out += QString(i, u'>') + QStringLiteral(" level %1\n").arg(i);
         return out;
       }},
      {"long-line", 10'000'000, [](qsizetype n) { return repeated(QStringLiteral("word "), n / 5); }},
      {"table-rows", 100000,
       [](qsizetype n) {
         return QStringLiteral("| a | b |\n|---|---|\n") + repeated(QStringLiteral("| cell | more |\n"), n);
       }},
      {"table-columns", 5000,
       [](qsizetype n) {
         return repeated(QStringLiteral("|h"), n) + QStringLiteral("|\n") + repeated(QStringLiteral("|---"), n) +
                QStringLiteral("|\n") + repeated(QStringLiteral("|c"), n) + QStringLiteral("|\n");
       }},
      {"emoji-names", 200000, [](qsizetype n) { return repeated(QStringLiteral(":smile: "), n); }},
      {"nul-characters", 200000, [](qsizetype n) { return QString(n, QChar(0)); }},
      {"invalid-utf16", 200000,
       [](qsizetype n) { return repeated(QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00), n); }},
      // Runs of 1, 2, 3 ... backticks: no two of the same length, so none closes another.
      {"backtick-runs", 1500,
       [](qsizetype n) {
         QString out;
         for (qsizetype i = 1; i <= n; ++i) out += QString(i, u'`') + QStringLiteral(" x ");
         return out;
       }},
      {"brackets", 100000, [](qsizetype n) { return repeated(QStringLiteral("[a]("), n); }},
      {"dollars", 100000, [](qsizetype n) { return repeated(QStringLiteral("$a "), n); }},
      {"image-lines", 2000,
       [](qsizetype n) {
         QString out;
         for (qsizetype i = 0; i < n; ++i) out += QStringLiteral("![chart %1](http://127.0.0.1:9/c%1.png)\n\n").arg(i);
         return out;
       }},
      {"image-notes", 100000, [](qsizetype n) { return repeated(QStringLiteral("[Image: x "), n); }},
      {"propose-ui", 20000, [](qsizetype n) { return repeated(QStringLiteral("propose_ui( inline= "), n); }},
      {"open-brackets", 200000, [](qsizetype n) { return repeated(QStringLiteral("[x "), n); }},
      {"file-links", 50000, [](qsizetype n) { return repeated(QStringLiteral("[a](/files/x "), n); }},
      {"html-images", 100000, [](qsizetype n) { return repeated(QStringLiteral("<img src='a' "), n); }},
      {"inline-formulas", 5000,
       [](qsizetype n) {
         QString out;
         for (qsizetype i = 0; i < n; ++i) out += QStringLiteral("$x_{%1}^2$ ").arg(i);
         return out;
       }},
      {"inline-images", 2000,
       [](qsizetype n) {
         QString out;
         for (qsizetype i = 0; i < n; ++i) out += QStringLiteral("![i](http://127.0.0.1:9/i%1.png) ").arg(i);
         return out;
       }},
      {"open-fence", 5'000'000,
       [](qsizetype n) { return QStringLiteral("```python\n") + repeated(QStringLiteral("x = x + 1\n"), n / 10); }},
      {"paragraphs", 200000, [](qsizetype n) { return repeated(QStringLiteral("p\n\n"), n); }},
  };
  return classes;
}

/// The class called `name`, or null.
inline const HostileAnswerClass* hostileAnswerClass(const QString& name) {
  for (const HostileAnswerClass& c : hostileAnswerClasses())
    if (name == QLatin1String(c.name)) return &c;
  return nullptr;
}

}  // namespace hv::test
