#pragma once

#include "meetings/agent_group_models.h"
#include "shared/ui/masonry_view.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>

namespace hv {

/// The project's agent groups as a list model for the group grid.
class GroupGridModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { GroupIdRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  void setGroups(QList<AgentGroup> groups);
  [[nodiscard]] const QList<AgentGroup>& groups() const { return groups_; }
  [[nodiscard]] const AgentGroup* groupAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<AgentGroup> groups_;
};

/// The project's meetings as a list model for the past-meetings grid.
class MeetingHistoryModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { MeetingIdRole = Qt::UserRole + 1, StatusRole };
  using QAbstractListModel::QAbstractListModel;

  void setMeetings(QList<BoardMeeting> meetings);
  [[nodiscard]] const QList<BoardMeeting>& meetings() const { return meetings_; }
  [[nodiscard]] const BoardMeeting* meetingAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<BoardMeeting> meetings_;
};

/// Wraps `text` into at most `maxLines` lines of `width`, the last one elided.
[[nodiscard]] QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines);

/// A group card (`_GroupGridCard`): its note colours, the groups icon and the "auto"
/// chip, the name and description (two lines each), members and rounds, an edit control
/// at the bottom right and a delete control in the top-right corner.
class GroupCardDelegate : public MasonryDelegate {
 public:
  enum ControlId { Edit = 1, Delete = 2 };

  GroupCardDelegate(const GroupGridModel* model, QFont font);

  [[nodiscard]] int cardHeight(const QModelIndex& index, int width) const override;
  void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                 const MasonryCardState& state) const override;
  [[nodiscard]] QList<MasonryControl> controls(const QModelIndex& index, const QSize& size) const override;
  [[nodiscard]] QString accessibleText(const QModelIndex& index) const override;

 private:
  struct Lines {
    QStringList name;
    QStringList description;
  };
  [[nodiscard]] const Lines& linesFor(const AgentGroup& group, int width) const;

  const GroupGridModel* model_;
  QFont font_;
  QFont nameFont_;
  QFont smallFont_;
  /// Wrapped texts per group and width: painting only draws them.
  mutable QHash<QString, Lines> lines_;
};

/// A past meeting's card (`_MeetingHistoryCard`): forum icon, start time and status
/// chip, the topic, the artifact summary and a chevron.
class MeetingCardDelegate : public MasonryDelegate {
 public:
  MeetingCardDelegate(const MeetingHistoryModel* model, QFont font);

  [[nodiscard]] int cardHeight(const QModelIndex& index, int width) const override;
  void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                 const MasonryCardState& state) const override;
  [[nodiscard]] QString accessibleText(const QModelIndex& index) const override;

  /// The raised pill a dragged meeting shows under the pointer.
  [[nodiscard]] static QPixmap dragPill(const QString& title, const QFont& font, bool isDark, qreal dpr);

 private:
  const MeetingHistoryModel* model_;
  QFont font_;
  QFont smallFont_;
};

}  // namespace hv
