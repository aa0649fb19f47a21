#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStringListModel;
class QToolButton;

namespace hv {

/// A full-height sheet over the window, rising from the bottom, with a search box over
/// the list of model ids; the current one is marked. Choosing a row (click or Enter)
/// ends it with that model; Escape, the close button or a click on the dimmed window
/// end it without one.
class ModelSearchSheet : public QWidget {
  Q_OBJECT
 public:
  ModelSearchSheet(const QStringList& models, std::optional<QString> current, QWidget* window);

  [[nodiscard]] QLineEdit* searchBox() const { return search_; }
  [[nodiscard]] QListView* list() const { return list_; }
  [[nodiscard]] QSortFilterProxyModel* filtered() const { return filter_; }
  [[nodiscard]] QStringListModel* source() const { return source_; }
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  /// "No model matches "<text>"" while nothing passes the search; empty otherwise.
  [[nodiscard]] QString noMatchText() const;
  [[nodiscard]] const std::optional<QString>& result() const { return result_; }
  /// The panel's frame inside the sheet.
  [[nodiscard]] QRect panelRect() const;

  /// Ends the sheet with `model` (none: dismissed).
  void finish(std::optional<QString> model);

 signals:
  /// The sheet ended; result() holds the choice.
  void finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void chooseCurrentRow();
  void place();

  QStringListModel* source_;
  QSortFilterProxyModel* filter_;
  QWidget* panel_;
  QLineEdit* search_;
  QListView* list_;
  QToolButton* close_;
  QLabel* noMatch_ = nullptr;
  std::optional<QString> current_;
  std::optional<QString> result_;
  bool done_ = false;
};

/// Opens the model search over the window of `context` with `models`, marking `current`
/// (empty: none); the chosen model id, or none when the sheet was dismissed (or the
/// window closed).
QCoro::Task<std::optional<QString>> showModelSearch(QWidget* context, QStringList models, QString current);

}  // namespace hv
