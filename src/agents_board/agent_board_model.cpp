#include "agents_board/agent_board_model.h"

#include <algorithm>

namespace hv {

AgentBoardModel::AgentBoardModel(QObject* parent) : QAbstractListModel(parent) { starts_ = {0}; }

void AgentBoardModel::setAgents(const QList<AgentInfo>& shown, const QString& projectId) {
  beginResetModel();
  sections_ = buildAgentSections(shown, projectId);
  starts_.clear();
  int at = 0;
  for (const auto& s : sections_) {
    starts_.push_back(at);
    at += int(s.agents.size());
  }
  starts_.push_back(at);
  endResetModel();
}

int AgentBoardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : starts_.back(); }

int AgentBoardModel::sectionOf(int row) const {
  if (row < 0 || row >= starts_.back()) return -1;
  const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, row);
  return int(it - starts_.begin()) - 1;
}

int AgentBoardModel::firstRowOf(int section) const {
  return section >= 0 && section < sections_.size() ? starts_[section] : -1;
}

AgentInfo AgentBoardModel::agentAt(int row) const {
  const int s = sectionOf(row);
  if (s < 0) return {};
  return sections_[s].agents[row - starts_[s]];
}

QVariant AgentBoardModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const int s = sectionOf(index.row());
  const AgentInfo& a = sections_[s].agents[index.row() - starts_[s]];
  switch (role) {
    case Qt::DisplayRole:
      return a.label();
    case Qt::ToolTipRole:
    case DescriptionRole:
      return a.description.value_or(QString());
    case Qt::AccessibleTextRole:
      return a.description && !a.description->isEmpty() ? a.label() + QStringLiteral(", ") + *a.description : a.label();
    case AgentNameRole:
      return a.agentName;
    case AgentTypeRole:
      return a.agentType;
    case EditableRole:
      return a.editable;
    case SectionRole:
      return s;
    case TemplateRole:
      return sections_[s].isTemplate();
    case HubIconRole:
      return a.agentType == QLatin1String("PLATFORM_SERVICE");
    default:
      return {};
  }
}

QHash<int, QByteArray> AgentBoardModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names.insert(AgentNameRole, "agentName");
  names.insert(DescriptionRole, "description");
  names.insert(AgentTypeRole, "agentType");
  names.insert(EditableRole, "editable");
  names.insert(SectionRole, "section");
  names.insert(TemplateRole, "isTemplate");
  names.insert(HubIconRole, "hubIcon");
  return names;
}

}  // namespace hv
