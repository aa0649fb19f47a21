#include "settings/ui/section_parts.h"

#include "core/error_text.h"
#include "core/log.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace hv::settings_views {

namespace {

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    hvLog("Settings") << what << " failed: " << errorText(std::current_exception());
  }
}

}  // namespace

QLabel* _textLine(const QString& text, const QColor& color, double pixelSize, int weight, QWidget* parent, bool wrap) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  _styleLabel(label, color, pixelSize, weight);
  return label;
}

QLabel* _monoLine(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = _textLine(text, color, 12, 400, parent);
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(12);
  label->setFont(f);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QPushButton* _roleButton(const QString& text, const char* role, std::optional<GlyphIcon> icon, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("hvRole", QString::fromLatin1(role));
  b->setCursor(Qt::PointingHandCursor);
  if (icon) {
    const bool dark = AppTheme::isDark(parent);
    const bool filled = qstrcmp(role, "filled") == 0;
    b->setIcon(glyphIcon(*icon, 16, filled ? QColor(Qt::white) : AppTheme::onBg(dark)));
  }
  return b;
}

void _snack(QWidget* context, const QString& text, int durationMs) {
  if (!context) return;
  SnackBarHost* host = SnackBarHost::of(context);
  if (!host && context->window()) host = new SnackBarHost(context->window());
  host->showMessage(text, durationMs);
}

void _detach(QCoro::Task<void> task, const QString& what) { runLogged(std::move(task), what); }

}  // namespace hv::settings_views
