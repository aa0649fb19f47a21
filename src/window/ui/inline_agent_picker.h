#pragma once

#include "models/agent_info.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;

namespace hv {

class AgentsCubit;
class ChatCubit;
class HomeCubit;

/// The agents whose label, or description, holds `query` (already lower-cased, not
/// trimmed), in their order; all of them for an empty query.
[[nodiscard]] QList<AgentInfo> filterAgents(const QList<AgentInfo>& agents, const QString& query);

/// The picker's rows: the listed agents and which one is current.
class AgentPickerModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { AgentNameRole = Qt::UserRole + 1, DescriptionRole, CurrentRole, InitialRole };
  using QAbstractListModel::QAbstractListModel;

  void setAgents(QList<AgentInfo> agents, const QString& currentAgent);
  [[nodiscard]] const AgentInfo& agent(int row) const { return agents_[row]; }
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<AgentInfo> agents_;
  QString current_;
};

/// Chooses the agent the chat talks to: the agents list of the open project, filtered
/// by a search, the chat's agent ticked. A pick switches the chat's agent (a new chat
/// starts when the open one has messages and the agent differs) and closes the picker.
class InlineAgentPicker : public QWidget {
  Q_OBJECT
 public:
  InlineAgentPicker(AgentsCubit& agents, ChatCubit& chat, HomeCubit& home, QString currentAgent,
                    std::function<void()> onClose, QWidget* parent = nullptr);

  [[nodiscard]] QLineEdit* searchField() const { return search_; }
  [[nodiscard]] QListView* listView() const { return list_; }
  [[nodiscard]] AgentPickerModel* model() const { return model_; }
  [[nodiscard]] bool showsNoAgents() const;
  /// Picks the listed agent in `row`.
  void pick(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();

  AgentsCubit& agents_;
  ChatCubit& chat_;
  HomeCubit& home_;
  QString currentAgent_;
  std::function<void()> onClose_;
  QString query_;
  QLineEdit* search_;
  AgentPickerModel* model_;
  QListView* list_;
  QLabel* none_;
};

}  // namespace hv
