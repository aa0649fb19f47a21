// Long answers as models write them, for the rendering tests and the answer benchmarks:
// prose with emphasis, links, inline code and inline TeX, headings, quotes, lists, tables,
// code in several languages and display formulas.
#pragma once

#include <QString>
#include <QStringList>

namespace hv::test {

/// One section of a generated answer; `i` numbers it and `salt` makes its code and formulas
/// differ from another answer's (so caches start cold).
inline QString answerSection(int i, int salt = 0) {
  static const QStringList languages{QStringLiteral("python"),     QStringLiteral("cpp"), QStringLiteral("rust"),
                                     QStringLiteral("javascript"), QStringLiteral("go"),  QStringLiteral("sql")};
  const QString lang = languages[i % languages.size()];
  QString code;
  if (lang == u"python")
    code = QStringLiteral(
        "def step_%1_%2(values):\n    total = 0\n    for v in values:\n        if v > %1:\n"
        "            total += v * %2  # scale\n    return total\n");
  else if (lang == u"cpp")
    code = QStringLiteral(
        "int step_%1_%2(const std::vector<int>& values) {\n  int total = 0;\n"
        "  for (int v : values)\n    if (v > %1) total += v * %2;  // scale\n  return total;\n}\n");
  else if (lang == u"rust")
    code = QStringLiteral(
        "fn step_%1_%2(values: &[i64]) -> i64 {\n    values.iter().filter(|v| **v > %1)"
        ".map(|v| v * %2).sum()\n}\n");
  else if (lang == u"javascript")
    code = QStringLiteral(
        "function step_%1_%2(values) {\n  return values.filter((v) => v > %1)"
        ".reduce((a, v) => a + v * %2, 0); // scale\n}\n");
  else if (lang == u"go")
    code = QStringLiteral(
        "func step_%1_%2(values []int) int {\n\ttotal := 0\n\tfor _, v := range values {\n"
        "\t\tif v > %1 {\n\t\t\ttotal += v * %2\n\t\t}\n\t}\n\treturn total\n}\n");
  else
    code = QStringLiteral("SELECT id, SUM(amount * %2) AS total\nFROM payments\nWHERE amount > %1\nGROUP BY id;\n");
  code = code.arg(i).arg(salt);
  return QStringLiteral(
             "## Section %1\n\n"
             "The estimate $x_{%1} = \\frac{a_{%2}}{b + %1}$ holds for **every** run, see "
             "[the notes](https://example.org/%1) and `cfg_%1`. Reading the input once halves the time, "
             "and *caching* the parsed header saves another third of it on long files.\n\n"
             "> A quoted remark on section %1: measure before changing anything, and keep the figures "
             "next to the change so the next reader can check them.\n\n"
             "- first point of %1\n- second point, with `code`\n- third point\n\n"
             "| Key | Value | Notes |\n|:--|--:|:--|\n| retries | %1 | per request |\n"
             "| timeout | %2 s | wall clock |\n| limit | 64 | bytes |\n\n"
             "```%3\n%4```\n\n"
             "$$\\sum_{k=1}^{%1} k^2 = \\frac{n(n+1)(2n+1)}{%2}$$\n\n")
      .arg(i)
      .arg(salt)
      .arg(lang, code);
}

/// An answer of at least `chars` characters made of whole sections.
inline QString generatedAnswer(qsizetype chars, int salt = 0) {
  QString doc;
  for (int i = 0; doc.size() < chars; ++i) doc += answerSection(i, salt);
  return doc;
}

}  // namespace hv::test
