#include "chat_window/transcript_model.h"

namespace hv {

int TranscriptModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Message& m = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole: {
      QString text = m.content;
      if (!m.attachmentLabels.isEmpty())
        text = m.attachmentLabels.join(QStringLiteral("  ")) + QStringLiteral("\n") + text;
      return text;
    }
    case Qt::AccessibleTextRole: {
      // Who speaks first, then what the bubble shows.
      const QString who = m.messageType == QLatin1String("user")    ? QObject::tr("You")
                          : m.messageType == QLatin1String("error") ? QObject::tr("Error")
                                                                    : QObject::tr("Assistant");
      return who + QStringLiteral(": ") + data(index, Qt::DisplayRole).toString();
    }
    case SenderRole:
      return m.senderId;
    case TypeRole:
      return m.messageType;
    case IdRole:
      return m.id;
    case RevisionRole:
      return QVariant::fromValue(m.revision);
    default:
      return {};
  }
}

void TranscriptModel::setMessages(const std::shared_ptr<const MessageMap>& messages) {
  const QList<Message> next = messages ? messages->values() : QList<Message>();
  const qsizetype oldRows = rows_.size();
  const qsizetype newRows = next.size();

  // Rows that kept their id at the start and at the end stay; the middle is replaced.
  qsizetype head = 0;
  while (head < oldRows && head < newRows && rows_.at(head).id == next.at(head).id) ++head;
  qsizetype tail = 0;
  while (tail < oldRows - head && tail < newRows - head &&
         rows_.at(oldRows - 1 - tail).id == next.at(newRows - 1 - tail).id)
    ++tail;

  if (oldRows - head - tail > 0) {
    beginRemoveRows({}, int(head), int(oldRows - tail - 1));
    rows_.remove(head, oldRows - head - tail);
    endRemoveRows();
  }
  if (newRows - head - tail > 0) {
    beginInsertRows({}, int(head), int(newRows - tail - 1));
    rows_.insert(head, newRows - head - tail, Message());
    for (qsizetype i = head; i < newRows - tail; ++i) rows_[i] = next.at(i);
    endInsertRows();
  }

  // The kept rows: signal those whose message changed, one range per run of changes.
  QList<std::pair<int, int>> changed;
  auto keep = [&](qsizetype row) {
    // Every store of a message takes a new revision: an equal one is the same message.
    if (rows_.at(row).revision == next.at(row).revision) return;
    if (!changed.isEmpty() && changed.last().second == row - 1)
      changed.last().second = int(row);
    else
      changed.append({int(row), int(row)});
  };
  for (qsizetype i = 0; i < head; ++i) keep(i);
  for (qsizetype i = newRows - tail; i < newRows; ++i) keep(i);
  rows_ = next;
  for (const auto& [first, last] : changed) emit dataChanged(index(first), index(last));
}

}  // namespace hv
