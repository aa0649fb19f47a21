#include "chat/ui/model_pickers.h"

#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace hv {

namespace {

struct MenuRow {
  ComposerIcon icon;
  QString text;
  QString value;
  bool selected = false;
};

// One menu entry drawn like the composer's other menus: icon, text, and for the
// selected one bold primary text with a check mark.
QAction* addRow(QMenu* menu, const MenuRow& entry) {
  const bool dark = AppTheme::isDark(menu->parentWidget());
  const QColor color = entry.selected ? AppTheme::primary(dark) : AppTheme::onBg(dark);
  auto* row = new QWidget(menu);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(10, 6, 10, 6);
  h->setSpacing(10);
  auto* icon = new QLabel(row);
  icon->setPixmap(
      composerPixmap(entry.icon, 18, entry.selected ? color : AppTheme::muted(dark), row->devicePixelRatioF()));
  h->addWidget(icon);
  auto* label = new QLabel(entry.text, row);
  label->setFont(AppTheme::ui(color, 13.5, {.fontWeight = entry.selected ? 700 : 400}).font(menu->font()));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  h->addWidget(label, 1);
  auto* check = new QLabel(row);
  check->setFixedSize(16, 16);
  if (entry.selected) check->setPixmap(composerPixmap(ComposerIcon::Check, 16, color, row->devicePixelRatioF()));
  h->addWidget(check);
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(row);
  action->setText(entry.text);
  action->setData(entry.value);
  menu->addAction(action);
  return action;
}

}  // namespace

PickerChip::PickerChip(ComposerIcon icon, const QString& tooltip, QWidget* parent) : QToolButton(parent), icon_(icon) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setCursor(Qt::PointingHandCursor);
  setToolTip(tooltip);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  connect(this, &QToolButton::clicked, this, [this] {
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
  });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &PickerChip::restyle);
}

void PickerChip::setState(const ComposerModelsState& state) {
  state_ = state;
  restyle();
}

void PickerChip::restyle() {
  const bool dark = AppTheme::isDark(this);
  setText(labelText() + QStringLiteral(" \u25BE"));
  // Read as the selection it shows, with what the chip is for.
  setAccessibleName(labelText());
  setAccessibleDescription(toolTip());
  setIcon(composerIcon(icon_, 16, AppTheme::primary(dark)));
  setIconSize(QSize(16, 16));
  setFont(AppTheme::ui(AppTheme::onBg(dark), 13, {.fontWeight = 600}).font(font()));
  setStyleSheet(QStringLiteral("QToolButton { color: %1; background-color: %2; border: 1px solid %3; "
                               "border-radius: 8px; padding: 3px 8px; }"
                               "QToolButton:hover { background-color: %4; }")
                    .arg(AppTheme::onBg(dark).name(), AppTheme::surface(dark).name(), AppTheme::border(dark).name(),
                         AppTheme::cardHover(dark).name()));
}

ProviderPicker::ProviderPicker(QWidget* parent)
    : PickerChip(ComposerIcon::Cloud, QStringLiteral("Select Provider"), parent) {
  restyle();
}

QString ProviderPicker::labelText() const {
  const std::optional<QString>& selected = state_.selectedProvider;
  if (!selected || selected->isEmpty()) return QStringLiteral("Select Provider");
  for (const ProviderSummary& summary : state_.providers) {
    if (summary.provider == *selected) return summary.displayName;
  }
  return *selected;
}

QMenu* ProviderPicker::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setToolTip(QStringLiteral("Select Provider"));
  for (const ProviderSummary& summary : state_.providers) {
    QAction* action = addRow(menu, {ComposerIcon::Cloud, summary.displayName, summary.provider,
                                    state_.selectedProvider == summary.provider});
    connect(action, &QAction::triggered, this,
            [this, summary] { emit providerChosen(summary.provider, summary.models); });
  }
  return menu;
}

ModelPicker::ModelPicker(QWidget* parent) : PickerChip(ComposerIcon::Brain, QStringLiteral("Select Model"), parent) {
  restyle();
}

QString ModelPicker::labelText() const {
  const QString model = state_.selectedModel.value_or(QString());
  return model.isEmpty() ? QStringLiteral("Select Model") : model;
}

QMenu* ModelPicker::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setToolTip(QStringLiteral("Select Model"));
  const QStringList& models = state_.models;
  if (models.isEmpty()) {
    QAction* none = menu->addAction(QStringLiteral("No models available"));
    none->setEnabled(false);
    return menu;
  }
  if (models.size() > kModelMenuSearchAbove) {
    QAction* search = addRow(menu, {ComposerIcon::Search, QStringLiteral("Search %1 models").arg(models.size()),
                                    QString::fromLatin1(kModelSearchSentinel)});
    connect(search, &QAction::triggered, this, &ModelPicker::searchRequested);
    menu->addSeparator();
  }
  for (const QString& model : models) {
    QAction* action = addRow(menu, {ComposerIcon::Brain, model, model, state_.selectedModel == model});
    connect(action, &QAction::triggered, this, [this, model] { emit modelChosen(model); });
  }
  return menu;
}

}  // namespace hv
