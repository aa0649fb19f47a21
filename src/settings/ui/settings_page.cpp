#include "settings/ui/settings_page.h"

#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {
constexpr int kBackIconSize = 20;
}  // namespace

SettingsPage::SettingsPage(SettingsPageOptions options, QWidget* parent)
    : QWidget(parent), onBack_(std::move(options.onBack)), section_(std::move(options.initialSection)) {
  setObjectName(QStringLiteral("SettingsPage"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame(this);
  bar->setProperty("hvRole", QStringLiteral("appBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 16, 6);
  barRow->setSpacing(6);
  back_ = new QToolButton(bar);
  back_->setObjectName(QStringLiteral("SettingsBack"));
  back_->setToolTip(QStringLiteral("Back"));
  back_->setAccessibleName(QStringLiteral("Back"));
  back_->setIconSize(QSize(kBackIconSize, kBackIconSize));
  back_->setCursor(Qt::PointingHandCursor);
  connect(back_, &QToolButton::clicked, this, &SettingsPage::goBack);
  barRow->addWidget(back_);
  auto* title = new QLabel(QStringLiteral("Settings"), bar);
  title->setProperty("hvRole", QStringLiteral("appBarTitle"));
  barRow->addWidget(title, 1);
  column->addWidget(bar);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(32, 28, 32, 28);
  bodyColumn->setSpacing(8);
  sectionTitle_ = new QLabel(sectionTitle(section_), body);
  sectionTitle_->setObjectName(QStringLiteral("SettingsSectionTitle"));
  sectionTitle_->setProperty("hvText", QStringLiteral("headlineSmall"));
  bodyColumn->addWidget(sectionTitle_);
  if (options.onSignOut) {
    auto* account = new QLabel(QStringLiteral("Account"), body);
    account->setProperty("hvText", QStringLiteral("titleSmall"));
    bodyColumn->addSpacing(16);
    bodyColumn->addWidget(account);
    signOut_ = new QPushButton(QStringLiteral("Sign out"), body);
    signOut_->setToolTip(QStringLiteral("Sign out of Halvenor"));
    signOut_->setCursor(Qt::PointingHandCursor);
    connect(signOut_, &QPushButton::clicked, this, [onSignOut = options.onSignOut] { onSignOut(); });
    bodyColumn->addWidget(signOut_, 0, Qt::AlignLeft);
  }
  bodyColumn->addStretch(1);
  column->addWidget(body, 1);

  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &SettingsPage::restyle);
}

QString SettingsPage::sectionTitle(const QString& name) {
  if (name == QLatin1String("providers")) return QStringLiteral("LLM providers");
  return name;
}

void SettingsPage::goBack() {
  if (onBack_) {
    onBack_();
    return;
  }
  emit closed();
}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    goBack();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsPage::restyle() {
  back_->setIcon(glyphIcon(GlyphIcon::ArrowBack, kBackIconSize, AppTheme::onBg(AppTheme::isDark(this))));
}

}  // namespace hv
