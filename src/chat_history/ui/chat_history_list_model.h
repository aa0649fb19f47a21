#pragma once

#include "models/chat_session.h"

#include <QAbstractListModel>

#include <vector>

namespace hv {

class Clock;

/// The rows of the history list: one per session, in display order.
///
/// setSessions() takes the whole list after every state and turns the difference into
/// the smallest model change it recognises (rows appended or updated in place, rows
/// removed), so a view keeps its scroll position while pages arrive and rows go.
class ChatHistoryListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    SessionIdRole = Qt::UserRole + 1,
    TitleRole,         ///< the session's own title (may be empty)
    AgentNameRole,     ///< the agent name, empty when none
    RelativeTimeRole,  ///< "2 hours ago", from the end time, else the start time
    ClockRole,         ///< the end time as a clock label; empty when there is no end time
    EndTimeRole,       ///< the end time (a QDateTime); no value when there is none
  };

  explicit ChatHistoryListModel(Clock& clock, QObject* parent = nullptr);

  void setSessions(const std::vector<ChatSession>& sessions);
  [[nodiscard]] const ChatSession& session(int row) const { return sessions_[static_cast<size_t>(row)]; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  bool applyAsRemoval(const std::vector<ChatSession>& next);

  Clock& clock_;
  std::vector<ChatSession> sessions_;
};

}  // namespace hv
