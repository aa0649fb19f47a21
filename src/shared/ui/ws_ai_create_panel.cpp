#include "shared/ui/ws_ai_create_panel.h"

#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace hv {

namespace {

/// Runs the caller's creation and turns its outcome into the text to show: none on
/// success, the failure's message otherwise. Holds copies only, so it may outlive the panel.
QCoro::Task<std::optional<QString>> runCreation(std::function<QCoro::Task<void>(QString)> onSubmit,
                                                QString description) {
  try {
    co_await onSubmit(std::move(description));
    co_return std::nullopt;
  } catch (...) {
    co_return WsAiCreatePanel::failureMessage(errorText(std::current_exception()));
  }
}

}  // namespace

QString WsAiCreatePanel::emptyDescriptionMessage() { return tr("Please describe what you want to create."); }

QString WsAiCreatePanel::failureMessage(const QString& printed) {
  for (const QLatin1String label : {QLatin1String("ApiException: "), QLatin1String("Exception: ")}) {
    if (printed.startsWith(label)) return printed.mid(label.size());
  }
  return printed;
}

WsAiCreatePanel::WsAiCreatePanel(WsAiCreatePanelConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
  setObjectName(QStringLiteral("WsAiCreatePanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);

  errorBox_ = new QFrame(content);
  errorBox_->setObjectName(QStringLiteral("WsCreateError"));
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setContentsMargins(12, 10, 12, 10);
  errorRow->setSpacing(8);
  errorIcon_ = new QLabel(errorBox_);
  errorRow->addWidget(errorIcon_, 0, Qt::AlignTop);
  errorText_ = new QLabel(errorBox_);
  errorText_->setProperty("hvText", QStringLiteral("bodySmall"));
  errorText_->setWordWrap(true);
  errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorRow->addWidget(errorText_, 1);
  errorBox_->hide();
  column->addWidget(errorBox_);

  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  close_ = new QPushButton(content);
  close_->setObjectName(QStringLiteral("WsCreateClose"));
  close_->setProperty("hvRole", QStringLiteral("text"));
  close_->setToolTip(tr("Close"));
  close_->setAccessibleName(tr("Close"));
  close_->setIconSize(QSize(16, 16));
  close_->setCursor(Qt::PointingHandCursor);
  connect(close_, &QPushButton::clicked, this, &WsAiCreatePanel::close);
  closeRow->addWidget(close_);
  column->addLayout(closeRow);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  badge_ = new QFrame(content);
  badge_->setObjectName(QStringLiteral("WsCreateBadge"));
  badge_->setFixedSize(40, 40);
  auto* badgeLayout = new QVBoxLayout(badge_);
  badgeLayout->setContentsMargins(0, 0, 0, 0);
  badgeIcon_ = new QLabel(badge_);
  badgeIcon_->setAlignment(Qt::AlignCenter);
  badgeLayout->addWidget(badgeIcon_);
  header->addWidget(badge_, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(tr("Describe what you want"), content);
  title->setProperty("hvText", QStringLiteral("labelLarge"));
  title->setStyleSheet(QStringLiteral("font-weight: 700;"));  // the label style, bold
  titles->addWidget(title);
  auto* subtitle = new QLabel(config_.subtitle, content);
  subtitle->setProperty("hvText", QStringLiteral("bodySmall"));
  subtitle->setProperty("hvTone", QStringLiteral("muted"));
  subtitle->setWordWrap(true);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  column->addLayout(header);

  field_ = new QPlainTextEdit(content);
  field_->setObjectName(QStringLiteral("WsCreateField"));
  field_->setPlaceholderText(config_.hint);
  field_->setAccessibleName(tr("Description"));
  field_->setTabChangesFocus(true);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  field_->installEventFilter(this);
  connect(field_->document(), &QTextDocument::contentsChanged, this, &WsAiCreatePanel::fitFieldHeight);
  column->addWidget(field_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), content);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, &WsAiCreatePanel::close);
  buttons->addWidget(cancel_);
  submit_ = new QPushButton(config_.submitLabel, content);
  submit_->setObjectName(QStringLiteral("WsCreateSubmit"));
  submit_->setProperty("hvRole", QStringLiteral("filled"));
  submit_->setIconSize(QSize(16, 16));
  submit_->setToolTip(tr("Ctrl+Enter"));
  connect(submit_, &QPushButton::clicked, this, &WsAiCreatePanel::_submit);
  buttons->addWidget(submit_);
  column->addLayout(buttons);
  column->addStretch(1);

  spinner_ = new ProgressRing(submit_, 14);
  spinner_->setAccessibleName(tr("Working"));
  spinner_->hide();
  submit_->installEventFilter(this);  // keeps the spinner centred on the button's height

  setTabOrder(field_, cancel_);
  setTabOrder(cancel_, submit_);
  setTabOrder(submit_, close_);
  refreshIcons();
  fitFieldHeight();
  setFocusProxy(field_);
}

void WsAiCreatePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!focusedOnce_) {
    focusedOnce_ = true;
    field_->setFocus(Qt::OtherFocusReason);
  }
}

void WsAiCreatePanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcons();
  QWidget::changeEvent(event);
}

void WsAiCreatePanel::refreshIcons() {
  const ThemeData& theme = AppTheme::themeFor(this);
  const ColorScheme& s = theme.colorScheme;
  const qreal dpr = devicePixelRatioF();
  close_->setIcon(glyphIcon(GlyphIcon::Close, 16, theme.palette.faint));
  if (busy_) {
    // An empty icon of the same size keeps the label in place under the spinner.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    submit_->setIcon(QIcon(blank));
  } else {
    submit_->setIcon(glyphIcon(GlyphIcon::Sparkle, 16, s.onPrimary));
  }
  badgeIcon_->setPixmap(glyphPixmap(GlyphIcon::Sparkle, 20, s.onPrimaryContainer, dpr));
  errorIcon_->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 16, s.onErrorContainer, dpr));
  // Per-widget sheets for the three boxes whose colours are roles the generated sheet
  // does not name; rebuilt from the theme whenever it changes.
  const auto rgba = [](const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
  };
  badge_->setStyleSheet(QStringLiteral("QFrame#WsCreateBadge { background-color: %1; border-radius: 10px; }")
                            .arg(rgba(s.primaryContainer)));
  errorBox_->setStyleSheet(QStringLiteral("QFrame#WsCreateError { background-color: %1; border-radius: 10px; }"
                                          "QLabel { color: %2; }")
                               .arg(rgba(s.errorContainer), rgba(s.onErrorContainer)));
  field_->setStyleSheet(
      QStringLiteral("QPlainTextEdit#WsCreateField { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                     "QPlainTextEdit#WsCreateField:focus { border: 2px solid %3; }")
          .arg(rgba(s.surfaceContainerHighest), rgba(withOpacity(s.primary, 0.35)), rgba(s.primary)));
  spinner_->setColor(theme.palette.primary);
}

void WsAiCreatePanel::fitFieldHeight() {
  const QFontMetrics metrics(field_->font());
  int lines = 0;
  for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next()) {
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  }
  lines = std::clamp(lines, kMinLines, kMaxLines);
  const QMargins frame = field_->contentsMargins();
  const int chrome = frame.top() + frame.bottom() + 2 * static_cast<int>(field_->document()->documentMargin()) + 4;
  field_->setFixedHeight(lines * metrics.lineSpacing() + chrome);
}

bool WsAiCreatePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == submit_ && event->type() == QEvent::Resize) placeSpinner();
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
      if (!busy_) _submit();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void WsAiCreatePanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WsAiCreatePanel::close() {
  // Also while busy: the running creation goes on, and its outcome is ignored.
  closed_ = true;
  if (config_.onClose) config_.onClose();
}

void WsAiCreatePanel::_submit() {
  if (busy_ || closed_) return;
  const QString description = field_->toPlainText().trimmed();
  if (description.isEmpty()) {
    setError(emptyDescriptionMessage());
    return;
  }
  setBusy(true);
  setError(std::nullopt);
  if (!config_.onSubmit) {
    setBusy(false);
    return;
  }
  QCoro::connect(runCreation(config_.onSubmit, description), this, [this](std::optional<QString> failure) {
    if (closed_) return;  // the panel was closed meanwhile; it is on its way out
    if (!failure) {
      // Stays busy: the caller removes the panel.
      close();
      return;
    }
    hvLog("WsAiCreatePanel") << "creation failed: " << *failure;
    setBusy(false);
    setError(*failure);
  });
}

void WsAiCreatePanel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  cancel_->setEnabled(!busy);
  submit_->setEnabled(!busy);
  refreshIcons();
  if (busy) {
    placeSpinner();
    spinner_->show();
  } else {
    spinner_->hide();
  }
  emit stateChanged();
}

void WsAiCreatePanel::placeSpinner() {
  // Where the button draws its icon: the icon and label are centred together.
  const int content = submit_->iconSize().width() + 4 + submit_->fontMetrics().horizontalAdvance(submit_->text());
  const int left = std::max(4, (submit_->width() - content) / 2);
  spinner_->move(left + 1, (submit_->height() - spinner_->height()) / 2);
}

void WsAiCreatePanel::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  errorText_->setText(error_.value_or(QString()));
  errorBox_->setVisible(error_.has_value());
  emit stateChanged();
}

}  // namespace hv
