#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace hv {

class ChatCubit;
class ChatHistoryCubit;
class ChatHistoryListModel;
class HomeCubit;

/// The select mode of the history list: which sessions are ticked. A long press enters
/// it with one session; unticking the last one leaves it; the bar's box ticks all or
/// none (none keeps the mode, with a count of 0).
struct HistorySelection {
  bool selectMode = false;
  QSet<QString> selected;

  void enter(const QString& id);
  void toggle(const QString& id);
  void selectAll(const QStringList& listed);
  void cancel();
  /// The bar's box: all ticked clears the ticks, anything else ticks all.
  void clickBarBox(const QStringList& listed);
  [[nodiscard]] bool allSelected(const QStringList& listed) const;
};

/// The user's recent chat sessions beside the chat: reopen one, delete one at once, or
/// select several (long press, or Space) and delete them together. It shows what the
/// history container holds and asks for no further pages.
class ChatHistorySurface : public QWidget {
  Q_OBJECT
 public:
  ChatHistorySurface(ChatHistoryCubit& history, ChatCubit& chat, HomeCubit& home, std::function<void()> onClose,
                     QWidget* parent = nullptr);

  [[nodiscard]] const HistorySelection& selection() const { return selection_; }
  [[nodiscard]] QListView* listView() const { return list_; }
  [[nodiscard]] QCheckBox* barBox() const { return barBox_; }
  [[nodiscard]] QPushButton* deleteSelectedButton() const { return deleteSelected_; }
  [[nodiscard]] QToolButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QString countText() const;

  // What a row does; the list's mouse and keys end here.
  void pressAndHold(const QString& sessionId);
  void clickRow(int row);
  void clickRowBox(const QString& sessionId);
  void deleteOne(const QString& sessionId);
  void deleteSelected();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void applySelection();
  [[nodiscard]] QStringList listedIds() const;

  ChatHistoryCubit& history_;
  ChatCubit& chat_;
  HomeCubit& home_;
  std::function<void()> onClose_;
  HistorySelection selection_;
  ChatHistoryListModel* model_;
  class SurfaceDelegate* delegate_;
  QStackedWidget* stack_;
  QListView* list_;
  QWidget* bar_;
  QCheckBox* barBox_;
  QLabel* count_;
  QPushButton* deleteSelected_;
  QToolButton* cancel_;
  QTimer* hold_;
  QString heldId_;
  bool swallowRelease_ = false;
};

}  // namespace hv
