#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;

namespace hv {

class ChatHistoryCubit;
class ChatHistoryDelegate;
class ChatHistoryListModel;
class Clock;

/// The list screen of past chat sessions. On creation it starts the history over; it
/// shows the loading, error, empty or list view after the container's state, loads the
/// next page when the list is scrolled to its end, deletes a session from its row's
/// button (or Delete on the current row), and asks for a session to be opened when a row
/// is clicked or Return is pressed on it.
class ChatHistoryWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ChatHistoryWidget(ChatHistoryCubit& cubit, QWidget* parent = nullptr);
  /// As above, with the clock that the relative times are measured against.
  ChatHistoryWidget(ChatHistoryCubit& cubit, Clock& clock, QWidget* parent = nullptr);

  [[nodiscard]] QListView* listView() const { return list_; }
  [[nodiscard]] ChatHistoryListModel* model() const { return model_; }

 signals:
  /// A row was clicked: the chat should load this session and come back into view.
  void sessionOpenRequested(const QString& sessionId, const QString& agentName, const QString& title);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void restyle();
  void onScrolled(int value);

  ChatHistoryCubit& cubit_;
  ChatHistoryListModel* model_ = nullptr;
  ChatHistoryDelegate* delegate_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QLabel* loadingLabel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* emptyLabel_ = nullptr;
  QWidget* listPage_ = nullptr;
  QLabel* heading_ = nullptr;
  QListView* list_ = nullptr;
  bool restyling_ = false;
};

}  // namespace hv
