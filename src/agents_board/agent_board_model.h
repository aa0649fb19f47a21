#pragma once

#include "agents_board/agent_board_sections.h"

#include <QAbstractListModel>

namespace hv {

/// The cards of the agents board, one row per card, section after section (platform,
/// yours, templates). The view paints from it; the board replaces its content on every
/// list state.
class AgentBoardModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    AgentNameRole = Qt::UserRole + 1,
    DescriptionRole,
    AgentTypeRole,
    EditableRole,
    SectionRole,   ///< index into sections()
    TemplateRole,  ///< the card is a template card
    HubIconRole,   ///< the badge shows the hub icon (a platform service)
  };

  explicit AgentBoardModel(QObject* parent = nullptr);

  /// Replaces the cards with the sections of `shown` for the board of `projectId`.
  void setAgents(const QList<AgentInfo>& shown, const QString& projectId);

  [[nodiscard]] const QList<AgentBoardSection>& sections() const { return sections_; }
  /// The agent of `row`; rows outside the model give an empty agent.
  [[nodiscard]] AgentInfo agentAt(int row) const;
  [[nodiscard]] int sectionOf(int row) const;
  /// The first row of section `section`.
  [[nodiscard]] int firstRowOf(int section) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  QList<AgentBoardSection> sections_;
  /// The first row of each section, and the total at the end.
  QList<int> starts_;
};

}  // namespace hv
