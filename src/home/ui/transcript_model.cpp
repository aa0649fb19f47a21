#include "home/ui/transcript_model.h"

namespace hv {

int TranscriptModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : messages_->size();
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= messages_->size()) return {};
  const Message& m = messages_->values()[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      QString text = m.content;
      if (!m.attachmentLabels.isEmpty()) text = m.attachmentLabels.join(QStringLiteral("  ")) + QStringLiteral("\n") + text;
      return text;
    }
    case SenderRole: return m.senderId;
    case TypeRole: return m.messageType;
    case IdRole: return m.id;
    default: return {};
  }
}

void TranscriptModel::setMessages(std::shared_ptr<const MessageMap> messages) {
  if (!messages) messages = std::make_shared<const MessageMap>();
  const int oldRows = messages_->size();
  const int newRows = messages->size();
  bool sameIds = newRows >= oldRows;
  for (int i = 0; sameIds && i < oldRows; ++i)
    sameIds = messages_->values()[size_t(i)].id == messages->values()[size_t(i)].id;
  if (!sameIds) {
    beginResetModel();
    messages_ = std::move(messages);
    endResetModel();
    return;
  }
  if (newRows > oldRows) {
    beginInsertRows({}, oldRows, newRows - 1);
    messages_ = std::move(messages);
    endInsertRows();
  } else {
    messages_ = std::move(messages);
  }
  if (oldRows > 0) emit dataChanged(index(0), index(oldRows - 1));
}

}  // namespace hv
