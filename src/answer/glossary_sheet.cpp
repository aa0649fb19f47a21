#include "answer/glossary_sheet.h"

#include "answer/answer_icons.h"
#include "shared/ui/in_window_dialog.h"
#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {
constexpr int kHandleArea = 20;  ///< the strip at the top that holds the drag handle
constexpr int kMaxWidth = 640;
}  // namespace

_GlossarySheet::_GlossarySheet(const QString& term, const QString& definition, bool isDark, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), isDark_(isDark) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setObjectName(QStringLiteral("glossarySheet"));
  setAccessibleName(term);
  setAccessibleDescription(tr("Glossary definition"));

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(20, kHandleArea + 4, 20, 24);
  l->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(answerIconPixmap(AnswerIcon::Book, 18, AppTheme::primary(isDark)));
  icon->setFixedSize(18, 18);
  row->addWidget(icon, 0, Qt::AlignTop);
  term_ = new QLabel(term, this);
  term_->setObjectName(QStringLiteral("glossaryTerm"));
  term_->setTextFormat(Qt::PlainText);
  term_->setWordWrap(true);
  term_->setFont(AppTheme::ui(AppTheme::onBg(isDark), 16, {.fontWeight = 700}).font(term_->font()));
  row->addWidget(term_, 1);
  l->addLayout(row);
  l->addSpacing(10);
  definition_ = new QLabel(definition, this);
  definition_->setObjectName(QStringLiteral("glossaryDefinition"));
  definition_->setTextFormat(Qt::PlainText);
  definition_->setWordWrap(true);
  definition_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  definition_->setFont(AppTheme::ui(AppTheme::onBg(isDark), 14, {.height = 1.5}).font(definition_->font()));
  for (QLabel* label : {term_, definition_}) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppTheme::onBg(isDark));
    label->setPalette(pal);
  }
  l->addWidget(definition_);
  definition_->setFocus();
}

QString _GlossarySheet::term() const { return term_->text(); }

QString _GlossarySheet::definition() const { return definition_->text(); }

void _GlossarySheet::placeOver(QWidget* window) {
  const QRect area = window ? window->window()->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
  const int w = std::min(area.width(), kMaxWidth);
  setFixedWidth(w);
  adjustSize();
  const int h = std::min(heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height(), area.height());
  setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - h, w, h);
}

void _GlossarySheet::paintEvent(QPaintEvent*) { paintBottomSheet(this, isDark_); }

void _GlossarySheet::mousePressEvent(QMouseEvent* event) {
  dragFrom_ = event->position().y() < kHandleArea ? int(event->globalPosition().y()) : -1;
  QDialog::mousePressEvent(event);
}

void _GlossarySheet::mouseMoveEvent(QMouseEvent* event) {
  // Dragging the handle down by a third of the sheet closes it.
  if (dragFrom_ >= 0 && event->globalPosition().y() - dragFrom_ > height() / 3) {
    dragFrom_ = -1;
    reject();
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void _GlossarySheet::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
  QDialog::setVisible(visible);
}

_GlossarySheet* _showGlossaryDefinition(QWidget* context, const QString& term, const QString& definition,
                                        std::optional<bool> isDark) {
  QWidget* window = context ? context->window() : nullptr;
  const bool dark = isDark.value_or(context ? AppTheme::isDark(context) : false);
  auto* sheet = new _GlossarySheet(term, definition, dark, window);
  sheet->placeOver(window);
  sheet->open();
  return sheet;
}

}  // namespace hv
