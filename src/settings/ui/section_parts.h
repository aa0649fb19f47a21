#pragma once

#include "shared/ui/glyph_icons.h"

#include <QColor>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QWidget;

namespace hv::settings_views {

// Small pieces shared by the MCP, sandbox and updates sections.

/// A plain-text label in `color`, `pixelSize` and `weight`, wrapped unless `wrap` is false.
[[nodiscard]] QLabel* _textLine(const QString& text, const QColor& color, double pixelSize, int weight,
                                QWidget* parent = nullptr, bool wrap = true);
/// A small selectable monospace line in `color`.
[[nodiscard]] QLabel* _monoLine(const QString& text, const QColor& color, QWidget* parent = nullptr);
/// A themed push button ("filled", "outlined" or "text"), with an icon when one is given.
[[nodiscard]] QPushButton* _roleButton(const QString& text, const char* role, std::optional<GlyphIcon> icon = {},
                                       QWidget* parent = nullptr);
/// Shows `text` for `durationMs` in the snack-bar host above `context`, when there is one.
void _snack(QWidget* context, const QString& text, int durationMs);
/// Runs a call that nobody waits for; a failure becomes a log line naming `what`.
void _detach(QCoro::Task<void> task, const QString& what);

}  // namespace hv::settings_views
