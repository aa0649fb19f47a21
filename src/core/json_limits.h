#pragma once

#include <QByteArray>

namespace hv::json {

/// The deepest nesting of arrays and objects that json::parse and json::tryParse
/// accept; deeper text fails to decode like any other malformed JSON. Copying, dumping
/// and destroying a value recurse once per level, so a value nested a few hundred
/// thousand levels deep (a few hundred kilobytes of "[") would run the stack out long
/// after parsing succeeded. Real documents stay far below this.
inline constexpr int kMaxNestingDepth = 256;

/// The deepest nesting of arrays and objects in JSON text, counted outside strings;
/// stops counting once it passes `stopAbove`. Text that is not JSON gives some number.
[[nodiscard]] int nestingDepth(const QByteArray& bytes, int stopAbove = kMaxNestingDepth);

}  // namespace hv::json
