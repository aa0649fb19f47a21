#pragma once

#include "models/agent_info.h"

#include <QWidget>

#include <functional>

namespace hv {

/// One labelled value of the detail view: a 90-wide muted semi-bold label and the value.
class _DetailRow : public QWidget {
  Q_OBJECT
 public:
  _DetailRow(const QString& label, const QString& value, QWidget* parent = nullptr);
};

/// An agent's detail, filling the board's list area: a header with the way back, the
/// label, "Chat" and (for an editable agent) "Edit"; below, the identity card and the
/// agent's type, service, description and whether it is editable.
class _AgentDetailView : public QWidget {
  Q_OBJECT
 public:
  /// `onEdit` empty: no "Edit" button.
  _AgentDetailView(AgentInfo agent, std::function<void()> onBack, std::function<void()> onChat,
                   std::function<void()> onEdit, QWidget* parent = nullptr);
  [[nodiscard]] const AgentInfo& agent() const { return agent_; }

 private:
  AgentInfo agent_;
};

}  // namespace hv
