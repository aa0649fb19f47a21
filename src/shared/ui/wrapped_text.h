#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace hv {

/// The height of `text` in `font` wrapped to `width` at word boundaries (or anywhere, for a
/// word longer than the width), rounded up: what a painted row reserves for a body text.
[[nodiscard]] int wrappedTextHeight(const QString& text, const QFont& font, int width);

/// `text` broken at word boundaries (or anywhere, for a word longer than the width) into
/// lines of at most `width`; with `maxLines` above 0 the last allowed line takes the rest,
/// cut with an ellipsis. Lines are trimmed, as a painted card draws them.
[[nodiscard]] QStringList wrapTextLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace hv
