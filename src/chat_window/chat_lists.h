#pragma once

#include "chat_window/chat_view_deps.h"
#include "chat_window/message_row.h"
#include "models/note_record.h"
#include "platform/clock.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

namespace hv {

class ChatCubit;
class PreviousToggle;
struct ChatRepository;

/// Which messages the list shows, and whether the history toggle comes first.
struct RowChoice {
  QList<int> indices;  ///< indexes into the chat's messages, in order
  bool toggle = false;
  /// Index of the last message whose sender is the user; -1 when none.
  int lastUser = -1;
};

/// The rows for messages in map order: everything without earlier history; from the last
/// user message on while the history is collapsed; floating, never the last user message
/// itself (the floating composer shows it) and nothing before it unless shown.
[[nodiscard]] RowChoice chooseRows(const QList<Message>& messages, const QString& currentUserId, bool floating,
                                   bool showPrevious);

/// The snack bar after saving an answer as a note: its text and how long it stays.
struct PinSnack {
  QString text;
  int durationMs = 0;
  bool failure = false;
  bool operator==(const PinSnack&) const = default;
};
[[nodiscard]] PinSnack pinSnackFor(const NoteRecord& note);
[[nodiscard]] PinSnack pinFailureSnack(const QString& error);

/// The scrolling transcript. Only the rows on or near the screen hold widgets; the others
/// are heights in a per-width cache (estimated until first measured), so a long chat costs
/// the rows in view. A streamed chunk updates the last row in place and re-measures only
/// that row. What a row remembers (UI block values, open reasoning) lives in the list,
/// so a row that scrolls away and back looks as it was left.
///
/// While an answer streams the list follows it to the bottom every 200 ms, as long as the
/// user is within 50 px of the end; scrolled further up it stays where it is.
class ChatLists : public QAbstractScrollArea {
  Q_OBJECT
 public:
  ChatLists(ChatCubit& chat, QString currentUserId, bool floating, ChatViewDeps deps, QWidget* parent = nullptr);
  ~ChatLists() override;

  /// Shows the chat record (called on every state the chat publishes).
  void setRepository(const ChatRepository& repo);
  /// Forgets everything of the chat shown so far (a new chat starts empty).
  void reset();
  /// Stop: the answers still being written end their highlighting and typesetting (their
  /// code stays plain, their formulas show as typed).
  void stopAnswerScripts();
  /// Floating: the chat's show-previous notifier; otherwise the list's own flag.
  void setShowPrevious(bool show);
  [[nodiscard]] bool showPrevious() const;

  [[nodiscard]] bool stickToBottom() const { return stick_; }
  [[nodiscard]] const RowChoice& rows() const { return choice_; }
  /// Rows in order: a message id, or "" for the toggle.
  [[nodiscard]] QStringList rowKeys() const;
  /// The widget of a row on or near the screen; none for a row without one.
  [[nodiscard]] QWidget* rowWidget(const QString& key) const;
  [[nodiscard]] MessageRow* messageRow(const QString& id) const;
  [[nodiscard]] PreviousToggle* toggle() const;
  /// Ids of the messages whose rows hold widgets now.
  [[nodiscard]] QStringList liveRows() const;
  /// Top of a row in content coordinates (estimated until measured); -1 for an unknown key.
  [[nodiscard]] int rowTop(const QString& key) const;
  [[nodiscard]] int contentHeight() const { return total_; }
  /// How many rows were measured (height for width) since the list was made.
  [[nodiscard]] int measurements() const { return measurements_; }
  /// Jumps to the end of the list now (no animation).
  void jumpToBottom();
  void pinMessage(const QString& id, const QString& content);

  /// Whether the list is still following its rows (it stops once still for kQuietTicks).
  [[nodiscard]] bool following() const;

  static constexpr int kFollowIntervalMs = 200;
  static constexpr int kQuietTicks = 10;
  static constexpr int kStickDistance = 50;

 signals:
  void addProviderRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QString key;  ///< message id, or "" for the toggle
    int index = -1;
    RowLook look;
    quint64 lookVersion = 0;
  };
  struct Heights {
    quint64 lookVersion = 0;
    QHash<int, int> byWidth;
  };
  struct Live {
    QPointer<QWidget> widget;
    quint64 lookVersion = 0;
  };

  void rebuildRows();
  void layoutRows();
  /// Starts following (or keeps it going) after anything that may move or grow the rows.
  void wakeFollow();
  [[nodiscard]] int rowHeight(const Row& row, int width) const;
  [[nodiscard]] int estimate(const Row& row, int width) const;
  [[nodiscard]] QWidget* ensureWidget(const Row& row);
  /// Brings the widget to the row's look; true when it changed.
  bool syncWidget(const Row& row, QWidget* widget);
  [[nodiscard]] int contentWidth() const;
  void onScrolled();
  /// Tab and Shift+Tab go through the rows as they stand on screen, not in the order
  /// their widgets happened to be made (rows are made as they scroll into view).
  void orderFocusChain();

  ChatCubit& chat_;
  QString currentUserId_;
  bool floating_;
  ChatViewDeps deps_;
  Clock* clock_;
  std::shared_ptr<const ChatRepository> repo_;
  RowChoice choice_;
  std::vector<Row> rows_;
  std::vector<int> tops_;
  int total_ = 0;
  QHash<QString, Heights> heights_;
  /// Line breaks counted in a row's text for its estimate, and how much of the text was
  /// counted: a streamed message is counted only in what it gained.
  mutable QHash<QString, std::pair<qsizetype, int>> breaks_;
  QHash<QString, Live> live_;
  QHash<QString, std::shared_ptr<RowViewState>> memory_;
  QHash<QString, RowLook> lastLooks_;
  QHash<QString, quint64> versions_;
  quint64 nextLookVersion_ = 1;
  int messageCount_ = -1;
  bool stick_ = true;
  bool showPrevious_ = false;
  bool bottomPending_ = true;
  bool inLayout_ = false;
  bool layoutQueued_ = false;
  /// Rows were made, dropped or changed since the focus chain was last put in order.
  bool focusChainDirty_ = true;
  int measurements_ = 0;
  int cacheKey_ = 0;
  QSet<QString> pinning_;
  QSet<QString> pinned_;
  TimerHandle followTimer_;
  int quietTicks_ = 0;
};

}  // namespace hv
