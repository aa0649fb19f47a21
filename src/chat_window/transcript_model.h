#pragma once

#include "chat/chat_repository.h"

#include <QAbstractListModel>

#include <memory>

namespace hv {

/// The chat transcript as a list model: one row per message, in the order shown.
/// setMessages() takes the record's current map and signals exactly what changed:
/// rows inserted or removed where the ids differ, and dataChanged for the rows whose
/// message took a new revision, so a streaming answer only repaints its own row.
class TranscriptModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { SenderRole = Qt::UserRole + 1, TypeRole, IdRole, RevisionRole };
  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  void setMessages(const std::shared_ptr<const MessageMap>& messages);

 private:
  QList<Message> rows_;
};

}  // namespace hv
