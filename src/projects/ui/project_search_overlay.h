#pragma once

#include "models/project_search_result.h"
#include "platform/clock.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace hv {

class ProjectSearchCubit;
class WsFilterChipWidget;

/// The hits shown under the current type filter.
class ProjectSearchResultsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  enum Role { ResultRole = Qt::UserRole + 1 };

  void setResults(QList<ProjectSearchResult> results);
  [[nodiscard]] const QList<ProjectSearchResult>& results() const { return results_; }
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<ProjectSearchResult> results_;
};

/// A modal search over one project: after a 300 ms pause in typing it searches the
/// project's logs, plans, tasks and decisions with the user's notes and chat sessions,
/// and lists the hits under a row of type filters. Choosing a hit closes the dialog and
/// hands the hit to the caller. Escape, the close button or a click outside close it.
class ProjectSearchDialog : public QDialog {
  Q_OBJECT
 public:
  /// The types that have a filter chip ("All" clears the filter).
  static const QStringList& filterTypes();
  static constexpr int kDebounceMs = 300;

  ProjectSearchDialog(QString projectId, std::function<void(const ProjectSearchResult&)> onNavigate,
                      Clock* clock = nullptr, QWidget* parent = nullptr);
  ~ProjectSearchDialog() override;

  enum class View { Idle, Loading, Error, Results, NoResults };
  [[nodiscard]] View view() const { return view_; }
  [[nodiscard]] QLineEdit* field() const { return field_; }
  [[nodiscard]] QListView* list() const { return list_; }
  [[nodiscard]] ProjectSearchResultsModel* model() const { return model_; }
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }
  [[nodiscard]] QString messageText() const;
  [[nodiscard]] const std::optional<QString>& filter() const { return filter_; }
  /// Sets the type filter (none for "All"); filters the last results without searching.
  void setFilter(std::optional<QString> type);
  [[nodiscard]] ProjectSearchCubit& cubit() const { return *cubit_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void scheduleSearch(const QString& text);
  void render();
  void choose(const QModelIndex& index);
  void refreshChips();

  QString projectId_;
  std::function<void(const ProjectSearchResult&)> onNavigate_;
  Clock* clock_;
  ProjectSearchCubit* cubit_;
  TimerHandle debounce_;
  std::optional<QString> filter_;
  View view_ = View::Idle;
  QLineEdit* field_;
  QToolButton* close_;
  QList<WsFilterChipWidget*> chips_;
  QStackedLayout* stack_;
  QLabel* idle_;
  QWidget* loading_;
  QWidget* error_;
  QPushButton* retry_;
  QListView* list_;
  ProjectSearchResultsModel* model_;
  QWidget* empty_;
  QLabel* emptyText_;
};

/// Opens the project search over `context`'s window; `onNavigate` receives the chosen hit
/// after the dialog has closed. The dialog deletes itself when closed.
ProjectSearchDialog* showProjectSearchOverlay(QWidget* context, const QString& projectId,
                                              std::function<void(const ProjectSearchResult&)> onNavigate,
                                              Clock* clock = nullptr);

}  // namespace hv

Q_DECLARE_METATYPE(hv::ProjectSearchResult)
