#pragma once

#include "courses/toolbox_items.h"
#include "courses/tovrin_models.h"

#include <QMap>
#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace hv {

class _ToolCard;

/// The toolbox facet of a lesson: its markdown as headers, tool cards and notes. Opening
/// a tool card shows a usage example at the level: the one the topic stored, or one asked
/// for on demand (and kept for the life of this view, keyed by level and tool).
class _ToolboxView : public QWidget {
  Q_OBJECT
 public:
  _ToolboxView(const QString& markdown, QString topicId, QString level, OrderedTextMap toolExamples,
               QWidget* parent = nullptr);
  ~_ToolboxView() override;

  [[nodiscard]] const QList<_TbItem>& items() const { return items_; }
  /// The known example of a tool at this view's level (fetched first, then the topic's).
  [[nodiscard]] std::optional<QString> _exampleFor(const QString& tool) const;
  /// Opens (or closes) a tool's card; opening asks for its example when none is known.
  void setOpen(const QString& tool, bool open);
  [[nodiscard]] bool isOpen(const QString& tool) const;
  [[nodiscard]] bool isLoading(const QString& tool) const;
  [[nodiscard]] std::optional<QString> errorFor(const QString& tool) const;
  /// Asks for a tool's example unless one is known or a request runs.
  void _fetch(const QString& tool);

 private:
  void renderCard(const QString& tool);
  [[nodiscard]] QString keyOf(const QString& tool) const;

  QList<_TbItem> items_;
  QString topicId_;
  QString level_;
  OrderedTextMap toolExamples_;
  QMap<QString, QString> fetched_;
  QSet<QString> loading_;
  QMap<QString, QString> errors_;
  QMap<QString, _ToolCard*> cards_;
};

}  // namespace hv
