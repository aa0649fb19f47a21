#pragma once

#include "chat/chat_repository.h"

#include <QAbstractListModel>

#include <memory>

namespace hv {

/// The chat transcript as a list model: one row per message, in the order shown.
/// setMessages() takes the record's current map; rows that kept their id are updated
/// in place, so a streaming answer only repaints its own row.
class TranscriptModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { SenderRole = Qt::UserRole + 1, TypeRole, IdRole };
  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  void setMessages(std::shared_ptr<const MessageMap> messages);

 private:
  std::shared_ptr<const MessageMap> messages_ = std::make_shared<const MessageMap>();
};

}  // namespace hv
