#include "core/plain_text.h"

namespace hv {

namespace {

bool isBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString withoutBidiControls(QString text) {
  text.removeIf([](QChar c) { return isBidiControl(c.unicode()); });
  return text;
}

QString withValidUtf16(QString text) {
  const qsizetype n = text.size();
  const QChar* c = text.constData();
  qsizetype i = 0;
  const auto unpaired = [&](qsizetype at) {
    if (c[at].isHighSurrogate()) return at + 1 >= n || !c[at + 1].isLowSurrogate();
    if (c[at].isLowSurrogate()) return at == 0 || !c[at - 1].isHighSurrogate();
    return false;
  };
  while (i < n && !unpaired(i)) ++i;
  if (i == n) return text;
  QChar* w = text.data();  // detaches once
  c = w;
  for (; i < n; ++i) {
    // A high surrogate followed by a low one is a pair; checking a low one looks back at
    // what was there before any replacement, so read ahead before writing.
    if (w[i].isHighSurrogate() && i + 1 < n && w[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (w[i].isSurrogate()) w[i] = QChar::ReplacementCharacter;
  }
  return text;
}

}  // namespace hv
