#include "chat_history/ui/chat_history_list_model.h"

#include "chat_history/chat_time_format.h"
#include "platform/clock.h"

namespace hv {

ChatHistoryListModel::ChatHistoryListModel(Clock& clock, QObject* parent) : QAbstractListModel(parent), clock_(clock) {}

int ChatHistoryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sessions_.size());
}

QVariant ChatHistoryListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ChatSession& s = sessions_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::AccessibleTextRole: {
      // What a screen reader reads for the row: the title, then when.
      const QString clock = data(index, ClockRole).toString();
      return QStringLiteral("%1, %2%3")
          .arg(data(index, Qt::DisplayRole).toString(), data(index, RelativeTimeRole).toString(),
               clock.isEmpty() ? QString() : QStringLiteral(", ") + clock);
    }
    case Qt::DisplayRole:
      return s.title.isEmpty() ? QStringLiteral("No Title") : s.title;
    case SessionIdRole:
      return s.id;
    case TitleRole:
      return s.title;
    case AgentNameRole:
      return s.agentName.value_or(QString());
    case RelativeTimeRole:
      return chat_history::formatTimeSince(s.endTime.value_or(s.startTime), clock_.now());
    case ClockRole:
      return s.endTime ? chat_history::formatChatClock(*s.endTime, clock_.now()) : QString();
    case EndTimeRole:
      return s.endTime ? QVariant(*s.endTime) : QVariant();
    default:
      return {};
  }
}

QHash<int, QByteArray> ChatHistoryListModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names.insert(SessionIdRole, "sessionId");
  names.insert(TitleRole, "title");
  names.insert(AgentNameRole, "agentName");
  names.insert(RelativeTimeRole, "relativeTime");
  names.insert(ClockRole, "clock");
  names.insert(EndTimeRole, "endTime");
  return names;
}

void ChatHistoryListModel::setSessions(const std::vector<ChatSession>& next) {
  const size_t held = sessions_.size();
  // Same ids in front (pages appended, rows updated in place)?
  const bool prefix =
      next.size() >= held && std::equal(sessions_.begin(), sessions_.end(), next.begin(),
                                        [](const ChatSession& a, const ChatSession& b) { return a.id == b.id; });
  if (prefix) {
    for (size_t i = 0; i < held; ++i) {
      if (sessions_[i] == next[i]) continue;
      sessions_[i] = next[i];
      const QModelIndex at = index(static_cast<int>(i));
      emit dataChanged(at, at);
    }
    if (next.size() > held) {
      beginInsertRows({}, static_cast<int>(held), static_cast<int>(next.size()) - 1);
      sessions_.insert(sessions_.end(), next.begin() + static_cast<std::ptrdiff_t>(held), next.end());
      endInsertRows();
    }
    return;
  }
  if (applyAsRemoval(next)) return;
  beginResetModel();
  sessions_ = next;
  endResetModel();
}

// When `next` is the held list with some rows taken out (a delete), removes those rows
// one run at a time and returns true.
bool ChatHistoryListModel::applyAsRemoval(const std::vector<ChatSession>& next) {
  if (next.size() >= sessions_.size()) return false;
  std::vector<bool> keep(sessions_.size(), false);
  size_t j = 0;
  for (size_t i = 0; i < sessions_.size() && j < next.size(); ++i) {
    if (sessions_[i].id == next[j].id) {
      keep[i] = true;
      ++j;
    }
  }
  if (j != next.size()) return false;
  // Remove from the end so earlier row numbers stay valid.
  for (int row = static_cast<int>(sessions_.size()) - 1; row >= 0;) {
    if (keep[static_cast<size_t>(row)]) {
      --row;
      continue;
    }
    int first = row;
    while (first > 0 && !keep[static_cast<size_t>(first - 1)]) --first;
    beginRemoveRows({}, first, row);
    sessions_.erase(sessions_.begin() + first, sessions_.begin() + row + 1);
    endRemoveRows();
    row = first - 1;
  }
  // Rows kept may carry newer data.
  for (size_t i = 0; i < next.size(); ++i) {
    if (sessions_[i] == next[i]) continue;
    sessions_[i] = next[i];
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
  return true;
}

}  // namespace hv
