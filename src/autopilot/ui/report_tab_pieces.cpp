#include "autopilot/ui/report_tab_pieces.h"

#include "autopilot/run_time_report.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

QWidget* addReportPages(QWidget* owner, QStackedWidget* pages, QScrollArea* scroll) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages);
  auto* spinner = new QWidget(pages);
  auto* spin = new QVBoxLayout(spinner);
  auto* ring = new ProgressRing(spinner, 22);
  ring->setAccessibleName(QObject::tr("Loading"));
  spin->addWidget(ring, 0, Qt::AlignCenter);
  pages->addWidget(spinner);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Rows wrap or cut their text at the width they are given; nothing scrolls sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pages->addWidget(scroll);
  return spinner;
}

QLabel* reportLabel(const QString& text, const QColor& color, QWidget* parent, double scale, int weight, bool wrap) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  QFont f = label->font();
  if (scale != 1.0 && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * scale);
  f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  return label;
}

QWidget* reportSectionTitle(const QString& title, const QColor& color, const QString& hint, bool isDark,
                            QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAccessibleName(hint.isEmpty() ? title : title + QStringLiteral(" — ") + hint);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 14, 0, 6);
  line->setSpacing(10);
  auto* head = reportLabel(title, color, row, 0.85, QFont::DemiBold, false);
  head->setObjectName(QStringLiteral("sectionTitle"));
  QFont f = head->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  head->setFont(f);
  line->addWidget(head, 0, Qt::AlignBaseline);
  if (!hint.isEmpty()) {
    auto* tail = reportLabel(hint, AppTheme::muted(isDark), row, 0.85, QFont::Normal, false);
    tail->setObjectName(QStringLiteral("sectionHint"));
    tail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tail->setToolTip(hint);
    // Cut at the width the row leaves it.
    tail->setMinimumWidth(0);
    line->addWidget(tail, 1, Qt::AlignBaseline);
  } else {
    line->addStretch(1);
  }
  return row;
}

QWidget* reportNote(const QStringList& lines, bool isDark, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(32, 48, 32, 48);
  column->addStretch(1);
  auto* label = reportLabel(lines.join(QLatin1Char('\n')), AppTheme::muted(isDark), box);
  label->setObjectName(QStringLiteral("reportNote"));
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  column->addStretch(1);
  return box;
}

ReportDot::ReportDot(const QColor& color, QWidget* parent, int diameter) : QWidget(parent), color_(color) {
  setFixedSize(diameter, diameter);
}

void ReportDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(QRectF(rect()));
}

ReportBox::ReportBox(const QColor& outline, QWidget* parent)
    : QWidget(parent), outline_(outline), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(14, 12, 14, 12);
  column_->setSpacing(6);
}

void ReportBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(outline_, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

ReportBar::ReportBar(QList<Segment> segments, int height, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  QStringList spoken;
  for (const Segment& s : segments_) spoken << s.tooltip;
  setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QList<QPair<double, double>> ReportBar::spans() const {
  QList<QPair<double, double>> out;
  double sum = 0;
  for (const Segment& s : segments_) sum += static_cast<double>(std::max<qint64>(0, s.weight));
  double x = 0;
  for (const Segment& s : segments_) {
    const double w = sum > 0 ? width() * static_cast<double>(std::max<qint64>(0, s.weight)) / sum : 0;
    out.push_back({x, x + w});
    x += w;
  }
  return out;
}

void ReportBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = height() / 2.0;
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), r, r);
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  const auto ranges = spans();
  for (qsizetype i = 0; i < segments_.size(); ++i) {
    p.setBrush(segments_[i].color);
    p.drawRect(QRectF(ranges[i].first, 0, ranges[i].second - ranges[i].first, height()));
  }
}

bool ReportBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto ranges = spans();
    for (qsizetype i = 0; i < ranges.size(); ++i) {
      if (help->pos().x() >= ranges[i].first && help->pos().x() < ranges[i].second) {
        QToolTip::showText(help->globalPos(), segments_[i].tooltip, this);
        return true;
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

ReportShareBar::ReportShareBar(double totalMs, double wallMs, const QColor& color, QWidget* parent)
    : QWidget(parent), totalMs_(totalMs), wallMs_(wallMs), color_(color) {
  setFixedHeight(8);
  setMinimumWidth(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double ReportShareBar::filled() const { return run_time::barWidth(totalMs_, wallMs_, width()); }

void ReportShareBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawRoundedRect(QRectF(0, 0, filled(), height()), 3, 3);
}

}  // namespace hv
