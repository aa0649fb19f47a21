#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

// Pieces the canvas's report tabs (Product, Run time) share.

/// Lays `pages` out to fill `owner` and gives it its two pages: a centred spinner (returned)
/// and `scroll`, whose rows wrap or cut their text at its width and never scroll sideways.
[[nodiscard]] QWidget* addReportPages(QWidget* owner, QStackedWidget* pages, QScrollArea* scroll);

/// A plain-text label in `color`; `scale` of the base size and `weight`.
[[nodiscard]] QLabel* reportLabel(const QString& text, const QColor& color, QWidget* parent, double scale = 1.0,
                                  int weight = QFont::Normal, bool wrap = true);

/// A section title: small semi-bold letters with widened spacing in `color`, and an
/// optional hint after it on the same baseline, muted and cut with an ellipsis.
[[nodiscard]] QWidget* reportSectionTitle(const QString& title, const QColor& color, const QString& hint, bool isDark,
                                          QWidget* parent);

/// A centred muted note of one or two lines.
[[nodiscard]] QWidget* reportNote(const QStringList& lines, bool isDark, QWidget* parent);

/// A small filled circle.
class ReportDot : public QWidget {
 public:
  ReportDot(const QColor& color, QWidget* parent, int diameter = 8);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

/// A box with rounded corners outlined in one colour, holding a column.
class ReportBox : public QWidget {
 public:
  ReportBox(const QColor& outline, QWidget* parent);
  [[nodiscard]] QVBoxLayout* column() const { return column_; }
  [[nodiscard]] const QColor& outline() const { return outline_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor outline_;
  QVBoxLayout* column_;
};

/// A horizontal strip of coloured segments with rounded ends; each segment's share of
/// the width is its weight relative to the others; hovering one shows its tooltip.
class ReportBar : public QWidget {
 public:
  struct Segment {
    QColor color;
    qint64 weight = 0;
    QString tooltip;
  };
  ReportBar(QList<Segment> segments, int height, QWidget* parent);
  [[nodiscard]] const QList<Segment>& segments() const { return segments_; }
  /// The segments' x ranges at the current width.
  [[nodiscard]] QList<QPair<double, double>> spans() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QList<Segment> segments_;
};

/// A bar of `fraction` of the width in one colour, at least `minPx` long.
class ReportShareBar : public QWidget {
 public:
  ReportShareBar(double totalMs, double wallMs, const QColor& color, QWidget* parent);
  /// The filled length at the current width.
  [[nodiscard]] double filled() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double totalMs_;
  double wallMs_;
  QColor color_;
};

}  // namespace hv
