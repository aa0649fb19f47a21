#pragma once

// The working state of one send of ChatCubit, shared by the container's source files.

#include "chat/chat_cubit.h"
#include "core/json.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace hv {

struct ChatCubit::Send {
  QString text;
  QDateTime sentAt;
  QString answerId;
  QString userMessageId;
  std::optional<QString> sessionId;
  std::optional<QString> projectId;
  QList<Json> attachments;
  QList<Json> contextRefs;
  QString token;
  // Working state of the stream.
  QString buffer;
  QString searchPrefix;
  bool replaceOnNextChunk = false;
  bool errorSeen = false;
  bool projectWriteSeen = false;
  bool uiPayloadSeen = false;
  bool aborted = false;
  /// The chat moved on (new chat, another session, sign-out): this send no longer
  /// writes into the record or counts as running.
  bool detached = false;
  /// Stop was asked before the request went out.
  bool stopRequested = false;
  /// The stream id the service announced for this send, until it ends or is stopped.
  std::optional<QString> streamId;
  /// Drops this send's request locally (set while the request runs).
  std::function<void()> abortLocally;
  // Gathered since the last published frame.
  std::optional<QString> pendingContent;
  /// Text chunks came since the last frame: the content is built from the buffer once,
  /// when the frame is published, not once per chunk (a burst of tiny chunks would copy
  /// the whole answer each time).
  bool pendingFromBuffer = false;
  QStringList pendingThinking;
  bool pendingStatusReset = false;
  TimerHandle frameTimer;
};

}  // namespace hv
