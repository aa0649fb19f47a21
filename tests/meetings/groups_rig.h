#pragma once

// The groups tab over fakes: a meeting list and meeting records the test sets (a read
// can be held at a gate), a group container over an in-memory list, and the window's
// meeting container of MeetingRig, all on the rig's clock.

#include "meeting_rig.h"
#include "meetings/agent_group_cubit.h"
#include "meetings/project_groups_panel.h"
#include "notes/tags_cubit.h"
#include "projects/project_cubit.h"
#include "test_gate.h"

#include <QHash>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace hv::test {

inline BoardMeeting meetingWith(const QString& id, const QString& status) {
  BoardMeeting m = meetingOf(status, 2);
  m.meetingId = id;
  return m;
}

inline AgentGroup groupWith(const QString& id, const QString& name, int members = 2) {
  AgentGroup g = groupOf(members);
  g.groupId = id;
  g.name = name;
  return g;
}

struct GroupsRig {
  MeetingRig meeting;
  Observable<int> addTrigger{0};
  Observable<int> refreshTrigger{0};

  QList<BoardMeeting> list;
  bool listFails = false;
  int listCalls = 0;
  QHash<QString, BoardMeeting> records;
  bool getFails = false;
  int getCalls = 0;
  /// The next this many reads wait at `gate` (answering the record as it was asked).
  int holdReads = 0;
  TestGate gate;
  /// The same for the meeting list.
  int holdLists = 0;
  TestGate listGate;

  QList<AgentGroup> groups;
  int groupLoads = 0;
  bool deleteFails = false;
  QStringList deleted;

  std::unique_ptr<AgentGroupCubit> groupCubit;
  std::unique_ptr<TagsCubit> tags;
  std::unique_ptr<ProjectGroupsPanel> panel;
  ProjectCubit* projects = nullptr;

  GroupsRig() {
    AgentGroupBackend b;
    b.listGroups = [this](std::optional<QString>) -> QCoro::Task<QList<AgentGroup>> {
      ++groupLoads;
      QList<AgentGroup> out = groups;
      co_return out;
    };
    b.createGroup = [](AgentGroupCreate) -> QCoro::Task<AgentGroup> { throw std::runtime_error("no"); };
    b.updateGroup = [](QString, AgentGroupUpdate) -> QCoro::Task<AgentGroup> { throw std::runtime_error("no"); };
    b.deleteGroup = [this](QString id) -> QCoro::Task<void> {
      if (deleteFails) throw std::runtime_error("deleteGroup failed (HTTP 500)");
      deleted << id;
      co_return;
    };
    groupCubit = std::make_unique<AgentGroupCubit>(std::move(b));
    tags = std::make_unique<TagsCubit>([]() -> QCoro::Task<QList<TagSummary>> {
      TagSummary t;
      t.name = QStringLiteral("pricing");
      t.count = 2;
      co_return QList<TagSummary>{t};
    });
  }

  ~GroupsRig() {
    panel.reset();
    gate.open(false);
    listGate.open(false);
  }

  void build() {
    GroupsMeetingBackend backend;
    backend.listMeetings = [this](QString) -> QCoro::Task<QList<BoardMeeting>> {
      ++listCalls;
      const bool fails = listFails;
      QList<BoardMeeting> out = list;
      if (holdLists > 0) {
        --holdLists;
        co_await qCoro(&listGate, &TestGate::opened);
      }
      if (fails) throw std::runtime_error("listMeetings failed (HTTP 503)");
      co_return out;
    };
    backend.getMeeting = [this](QString, QString id) -> QCoro::Task<BoardMeeting> {
      ++getCalls;
      const bool fails = getFails;
      BoardMeeting answer = records.value(id, meetingWith(id, QStringLiteral("running")));
      if (holdReads > 0) {
        --holdReads;
        co_await qCoro(&gate, &TestGate::opened);
      }
      if (fails) throw std::runtime_error("getMeeting failed (HTTP 404)");
      co_return answer;
    };
    panel = std::make_unique<ProjectGroupsPanel>(ProjectGroupsPanelArgs{.projectId = QStringLiteral("p1"),
                                                                        .addTrigger = &addTrigger,
                                                                        .refreshTrigger = &refreshTrigger,
                                                                        .groups = groupCubit.get(),
                                                                        .tags = tags.get(),
                                                                        .meetings = meeting.cubit.get(),
                                                                        .projects = projects,
                                                                        .agents = nullptr,
                                                                        .clock = &meeting.clock,
                                                                        .backend = std::move(backend)});
    panel->resize(720, 900);
    await(groupCubit->loadGroups(QStringLiteral("p1")));
    await(tags->load());
    // The first meeting load runs once the tab is up.
    QTRY_COMPARE(listCalls, 1);
  }
};

}  // namespace hv::test
