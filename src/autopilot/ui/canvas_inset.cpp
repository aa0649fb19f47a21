#include "autopilot/ui/canvas_inset.h"

#include "autopilot/ui/canvas_icons.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QLabel* textLabel(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

/// A one-line label that cuts its text with an ellipsis at its width.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(QString text, const QColor& color, QWidget* parent) : QLabel(parent), full_(text.simplified()) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(full_);
    setText(full_);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

}  // namespace

CanvasInset::CanvasInset(Options options, QWidget* parent)
    : QWidget(parent), onClose_(std::move(options.onClose)), isDark_(options.isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(options.title);
  setAttribute(Qt::WA_NoSystemBackground);
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("canvasInsetCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  card_->setStyleSheet(QStringLiteral("#canvasInsetCard{background:%1;border:1px solid %2;border-radius:10px;}")
                           .arg(AppTheme::cardBg(isDark_).name(), AppTheme::border(isDark_).name()));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  header_ = new QWidget(card_);
  auto* headRow = new QHBoxLayout(header_);
  headRow->setContentsMargins(14, 10, 8, 10);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new ElidedLabel(options.title, AppTheme::onBg(isDark_), header_);
  QFont f = title->font();
  f.setWeight(QFont::Medium);
  title->setFont(f);
  titles->addWidget(title);
  if (options.subtitle) titles->addWidget(new ElidedLabel(*options.subtitle, AppTheme::muted(isDark_), header_));
  headRow->addLayout(titles, 1);
  close_ = new QToolButton(header_);
  close_->setIcon(QIcon(canvasIcon(CanvasIcon::close, 18, AppTheme::muted(isDark_))));
  close_->setToolTip(tr("Close (Esc)"));
  close_->setAccessibleName(tr("Close"));
  close_->setAutoRaise(true);
  connect(close_, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  headRow->addWidget(close_, 0, Qt::AlignTop);
  column->addWidget(header_);
  auto* line = new QFrame(card_);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(AppTheme::border(isDark_).name()));
  column->addWidget(line);

  scroll_ = new QScrollArea(card_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget;
  holder->setAutoFillBackground(false);
  auto* pad = new QVBoxLayout(holder);
  pad->setContentsMargins(14, 14, 14, 14);
  body_ = options.body ? options.body : new QWidget;
  pad->addWidget(body_);
  pad->addStretch(1);
  scroll_->setWidget(holder);
  column->addWidget(scroll_, 1);
  // The card follows its body's height (a plan log that arrives, a diagram's toggle).
  body_->installEventFilter(this);
}

void CanvasInset::placeCard() {
  const int availW = std::max(0, width() - 2 * kMargin);
  const int availH = std::max(0, height() - 2 * kMargin);
  const int w = std::min(kMaxWidth, availW);
  const int maxH = std::min(kMaxHeight, availH);
  const int bodyWidth = std::max(0, w - 2 - 28 - scroll_->verticalScrollBar()->sizeHint().width());
  const int bodyH = body_->hasHeightForWidth() ? body_->heightForWidth(bodyWidth) : body_->sizeHint().height();
  const int headH = header_->sizeHint().height() + 1;
  const int h = std::min(maxH, headH + bodyH + 28 + 2);
  card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void CanvasInset::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.35)));
}

void CanvasInset::mousePressEvent(QMouseEvent* event) {
  if (!card_->geometry().contains(event->position().toPoint())) {
    if (onClose_) onClose_();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CanvasInset::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (onClose_) onClose_();
    return;
  }
  event->ignore();
}

void CanvasInset::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCard();
}

void CanvasInset::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeCard();
  setFocus(Qt::OtherFocusReason);
}

bool CanvasInset::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::LayoutRequest) placeCard();
  return QWidget::eventFilter(watched, event);
}

CanvasInsetBody::CanvasInsetBody(const Json& record, bool isDark, OpenDiagram onOpenDiagram, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto fields = insetFields(record);
  if (fields.isEmpty()) {
    column->addWidget(textLabel(tr("Nothing recorded for this item."), AppTheme::muted(isDark), this));
    return;
  }
  for (const auto& field : fields) {
    column->addWidget(textLabel(field.label, AppTheme::muted(isDark), this));
    if (field.rich) {
      column->addWidget(new CanvasRichText({.text = field.text,
                                            .isDark = isDark,
                                            .maxChars = std::nullopt,
                                            .onOpenDiagram = onOpenDiagram,
                                            .diagramTitle = field.label + QStringLiteral(" diagram")},
                                           this));
    } else {
      auto* value = textLabel(field.text, AppTheme::onBg(isDark), this);
      value->setWordWrap(true);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      column->addWidget(value);
    }
    column->addSpacing(12);
  }
}

}  // namespace hv
