#pragma once

#include <QFont>
#include <QString>

namespace hv {

/// The height of `text` in `font` wrapped to `width` at word boundaries (or anywhere, for a
/// word longer than the width), rounded up: what a painted row reserves for a body text.
[[nodiscard]] int wrappedTextHeight(const QString& text, const QFont& font, int width);

}  // namespace hv
