#include "chat/ui/composer_setup_panel.h"

#include "chat/ui/chat_modes.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kLabelColumn = 64;

void setColor(QLabel* label, const QColor& color) {
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

}  // namespace

ModeOptionRow::ModeOptionRow(const QString& value, QWidget* parent) : QWidget(parent), value_(value) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::RadioButton));
  setProperty("hvAccessibleChecked", false);
  setProperty("hvFocusRadius", 8);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(30, 6, 10, 6);  // room for the radio mark painted on the left
  h->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setFixedSize(18, 18);
  h->addWidget(icon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  const ChatModeInfo& info = chatModeInfo(value);
  label_ = new QLabel(info.label, this);
  description_ = new QLabel(info.description, this);
  setAccessibleName(info.label);
  setAccessibleDescription(info.description);
  description_->setWordWrap(true);
  texts->addWidget(label_);
  texts->addWidget(description_);
  h->addLayout(texts, 1);
  restyle();
}

void ModeOptionRow::setCurrent(bool current) {
  if (current == current_) return;
  current_ = current;
  setProperty("hvAccessibleChecked", current);
  restyle();
}

void ModeOptionRow::restyle() {
  if (description_ == nullptr) return;
  const bool dark = AppTheme::isDark(this);
  const ChatModeInfo& info = chatModeInfo(value_);
  const QColor color = chatModeColor(value_, dark, /*inMenu=*/true);
  icon_->setPixmap(composerPixmap(info.icon, 18, color, devicePixelRatioF()));
  label_->setFont(AppTheme::ui(color, 13.5, {.fontWeight = current_ ? 700 : 500}).font(font()));
  setColor(label_, current_ ? color : AppTheme::onBg(dark));
  description_->setFont(AppTheme::ui(AppTheme::muted(dark), 12).font(font()));
  setColor(description_, AppTheme::muted(dark));
  update();
}

void ModeOptionRow::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor color = chatModeColor(value_, dark, /*inMenu=*/true);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (current_) {
    p.setPen(QPen(withOpacity(color, 0.45), 1));
    p.setBrush(withOpacity(color, dark ? 0.16 : 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  const QPointF centre(16, 6 + 9);
  p.setPen(QPen(current_ ? color : AppTheme::faint(dark), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 7, 7);
  if (current_) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, 3.5, 3.5);
  }
}

void ModeOptionRow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    emit chosen(value_);
    return;
  }
  QWidget::keyPressEvent(event);
}

void ComposerSetupPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit closeRequested();
    return;
  }
  QFrame::keyPressEvent(event);
}

void ModeOptionRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit chosen(value_);
}

ComposerSetupPanel::ComposerSetupPanel(QWidget* parent) : QFrame(parent) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 10, 14, 12);
  v->setSpacing(8);

  auto* head = new QHBoxLayout;
  title_ = new QLabel(QStringLiteral("Setup"), this);
  head->addWidget(title_);
  head->addStretch(1);
  close_ = new QToolButton(this);
  close_->setFixedSize(24, 24);
  close_->setIconSize(QSize(16, 16));
  close_->setToolTip(QStringLiteral("Close"));
  connect(close_, &QToolButton::clicked, this, &ComposerSetupPanel::closeRequested);
  head->addWidget(close_);
  v->addLayout(head);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  v->addWidget(divider);

  providerRow_ = labeledRow(QStringLiteral("Provider"), providerHolder_);
  modelRow_ = labeledRow(QStringLiteral("Model"), modelHolder_);
  v->addWidget(providerRow_);
  v->addWidget(modelRow_);
  providerRow_->hide();
  modelRow_->hide();

  modeLabel_ = new QLabel(QStringLiteral("Mode"), this);
  v->addWidget(modeLabel_);
  for (const ChatModeInfo& info : chatModes()) {
    auto* row = new ModeOptionRow(info.value, this);
    connect(row, &ModeOptionRow::chosen, this, &ComposerSetupPanel::modeChosen);
    modeRows_.append(row);
    v->addWidget(row);
  }

  auto* thinking = new QHBoxLayout;
  thinking->setSpacing(10);
  thinking->setContentsMargins(4, 4, 0, 0);
  thinkingIcon_ = new QLabel(this);
  thinkingIcon_->setFixedSize(20, 20);
  thinking->addWidget(thinkingIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  thinkingTitle_ = new QLabel(QStringLiteral("Thinking"), this);
  thinkingSubtitle_ = new QLabel(this);
  texts->addWidget(thinkingTitle_);
  texts->addWidget(thinkingSubtitle_);
  thinking->addLayout(texts, 1);
  switch_ = new SwitchButton(this);
  switch_->setAccessibleName(QStringLiteral("Thinking"));
  switch_->setChecked(true);
  // The switch shows the chat's value; a click asks for the flip, the chat answers.
  connect(switch_, &SwitchButton::clicked, this, [this] {
    switch_->setChecked(thinking_);
    emit thinkingToggled();
  });
  thinking->addWidget(switch_, 0, Qt::AlignVCenter);
  v->addLayout(thinking);

  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ComposerSetupPanel::restyle);
  restyle();
  setState(mode_, thinking_);
}

QWidget* ComposerSetupPanel::labeledRow(const QString& label, QWidget*& holder) {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* text = new QLabel(label, row);
  text->setObjectName(QStringLiteral("setupRowLabel"));
  text->setFixedWidth(kLabelColumn);
  h->addWidget(text);
  holder = new QWidget(row);
  auto* hh = new QHBoxLayout(holder);
  hh->setContentsMargins(0, 0, 0, 0);
  h->addWidget(holder, 1);
  return row;
}

void ComposerSetupPanel::setPickers(QWidget* providerPicker, QWidget* modelPicker) {
  const auto place = [](QWidget* holder, QWidget* row, QWidget* picker) {
    while (QLayoutItem* item = holder->layout()->takeAt(0)) delete item;
    if (picker != nullptr) {
      picker->setParent(holder);
      holder->layout()->addWidget(picker);
      holder->layout()->setAlignment(picker, Qt::AlignLeft | Qt::AlignVCenter);
      picker->show();
    }
    row->setVisible(picker != nullptr);
  };
  place(providerHolder_, providerRow_, providerPicker);
  place(modelHolder_, modelRow_, modelPicker);
  // Pickers come in later than the rows below them: Tab reaches them where they sit,
  // after Close and before the modes.
  QWidget* before = close_;
  for (QWidget* picker : {providerPicker, modelPicker}) {
    if (!picker) continue;
    QWidget::setTabOrder(before, picker);
    before = picker;
  }
}

void ComposerSetupPanel::setState(const QString& mode, bool thinkingEnabled) {
  mode_ = mode;
  thinking_ = thinkingEnabled;
  for (ModeOptionRow* row : modeRows_) row->setCurrent(row->value() == mode);
  switch_->setChecked(thinkingEnabled);
  thinkingSubtitle_->setText(thinkingSubtitle());
  restyle();
}

QString ComposerSetupPanel::thinkingSubtitle() const {
  return thinking_ ? QStringLiteral("Model reasons before answering.")
                   : QStringLiteral("Reasoning off — faster, longer answers.");
}

ModeOptionRow* ComposerSetupPanel::modeRow(const QString& value) const {
  for (ModeOptionRow* row : modeRows_) {
    if (row->value() == value) return row;
  }
  return nullptr;
}

void ComposerSetupPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) restyle();
  QFrame::changeEvent(event);
}

void ComposerSetupPanel::restyle() {
  if (switch_ == nullptr) return;
  const bool dark = AppTheme::isDark(this);
  title_->setFont(AppTheme::ui(AppTheme::onBg(dark), 14, {.fontWeight = 700}).font(font()));
  setColor(title_, AppTheme::onBg(dark));
  close_->setIcon(composerIcon(ComposerIcon::Close, 16, AppTheme::muted(dark)));
  for (QLabel* label : findChildren<QLabel*>(QStringLiteral("setupRowLabel"))) {
    label->setFont(AppTheme::ui(AppTheme::muted(dark), 12.5, {.fontWeight = 600}).font(font()));
    setColor(label, AppTheme::muted(dark));
  }
  modeLabel_->setFont(AppTheme::ui(AppTheme::muted(dark), 12.5, {.fontWeight = 600}).font(font()));
  setColor(modeLabel_, AppTheme::muted(dark));
  for (ModeOptionRow* row : modeRows_) row->restyle();
  const QColor violet = AppTheme::violet(dark);
  thinkingIcon_->setPixmap(
      composerPixmap(ComposerIcon::Psychology, 20, thinking_ ? violet : AppTheme::muted(dark), devicePixelRatioF()));
  thinkingTitle_->setFont(AppTheme::ui(AppTheme::onBg(dark), 13.5, {.fontWeight = 600}).font(font()));
  setColor(thinkingTitle_, AppTheme::onBg(dark));
  thinkingSubtitle_->setFont(AppTheme::ui(AppTheme::muted(dark), 12).font(font()));
  setColor(thinkingSubtitle_, AppTheme::muted(dark));
  // The switch is violet while on.
  switch_->setOnColor(violet);
  update();
}

void ComposerSetupPanel::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::border(dark), 1));
  p.setBrush(AppTheme::panelBg(dark));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace hv
