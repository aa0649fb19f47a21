#include "onboarding/ui/setup_button.h"

#include "onboarding/ui/setup_sheet.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace hv {

namespace {
constexpr int kSetupButtonIconSize = 18;
}  // namespace

SetupButton::SetupButton(SetupButtonOptions options, QWidget* parent)
    : QToolButton(parent),
      registry_(options.registry ? std::move(*options.registry) : SetupRegistry()),
      color_(options.color),
      icon_(new QLabel(this)),
      label_(new QLabel(QStringLiteral("Set up"), this)),
      badge_(new QLabel(this)) {
  setObjectName(QStringLiteral("SetupButton"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(6);
  icon_->setFixedSize(kSetupButtonIconSize, kSetupButtonIconSize);
  label_->setProperty("hvText", QStringLiteral("labelLarge"));
  badge_->setObjectName(QStringLiteral("SetupBadge"));
  badge_->setProperty("hvRole", QStringLiteral("badge"));
  badge_->setAlignment(Qt::AlignCenter);
  for (QLabel* part : {icon_, label_, badge_}) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(part);
  }
  connect(this, &QToolButton::clicked, this, &SetupButton::openSheet);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SetupButton::render);
  render();
  // Checked once the button is in place, so that whoever made it hears the outcome.
  QTimer::singleShot(0, this, &SetupButton::refresh);
}

int SetupButton::pending() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const SetupItem& item) { return item.status == SetupStatus::pending; }));
}

QSize SetupButton::sizeHint() const { return layout() ? layout()->sizeHint() : QToolButton::sizeHint(); }

void SetupButton::refresh() { [[maybe_unused]] auto check = _refresh(); }

QCoro::Task<void> SetupButton::_refresh() {
  QPointer<SetupButton> self(this);
  // The newest check wins; one that ends after it is dropped.
  const int generation = ++generation_;
  const SetupRegistry registry = registry_;
  const QList<SetupItem> outstanding = co_await registry.outstanding();
  if (!self || generation != generation_) co_return;
  items_ = outstanding;
  render();
  emit refreshed();
}

void SetupButton::render() {
  const int count = pending();
  // Nothing to set up now: no button at all, also while unavailable items exist.
  setVisible(count > 0);
  const QColor color = color_ ? *color_ : AppTheme::themeFor(this).colorScheme.onSurfaceVariant;
  icon_->setPixmap(glyphPixmap(GlyphIcon::Tune, kSetupButtonIconSize, color, devicePixelRatioF()));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, color);
  label_->setPalette(palette);
  badge_->setText(QString::number(count));
  setToolTip(count == 1 ? QStringLiteral("1 setup step available")
                        : QString::number(count) + QStringLiteral(" setup steps available"));
  updateGeometry();
}

void SetupButton::openSheet() {
  if (sheet_) return;
  [[maybe_unused]] auto open = _open();
}

QCoro::Task<void> SetupButton::_open() {
  QPointer<SetupButton> self(this);
  sheet_ = new SetupSheet(items_, this);
  QPointer<SetupSheet> sheet = sheet_;
  sheet->open();
  co_await dialogFinished(sheet.data());
  if (sheet) sheet->deleteLater();
  if (!self) co_return;
  co_await _refresh();
}

}  // namespace hv
