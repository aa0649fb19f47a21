#pragma once

// Records every callback of a chat-stream exchange as one line of text, so that whole
// sequences can be compared.

#include "api/chat_stream_reader.h"

#include <QStringList>

namespace hv::test {

inline QString describe(const AgentResponse& r) {
  Json j = Json::object();
  j["sessionId"] = json::toStd(r.sessionId);
  const auto text = [&j](const char* key, const std::optional<QString>& v) {
    if (v) j[key] = json::toStd(*v);
  };
  text("messageId", r.messageId);
  text("agentMessageId", r.agentMessageId);
  if (r.contextUsed) j["contextUsed"] = *r.contextUsed;
  if (r.contextWindow) j["contextWindow"] = *r.contextWindow;
  text("warnLevel", r.warnLevel);
  text("newSessionId", r.newSessionId);
  text("openProjectId", r.openProjectId);
  text("openProjectName", r.openProjectName);
  if (r.openProjectPlanner) j["openProjectPlanner"] = *r.openProjectPlanner;
  if (r.canvasPayload) j["canvasPayload"] = *r.canvasPayload;
  return QString::fromUtf8(json::dump(j));
}

struct StreamRecorder {
  QStringList events;
  bool withPlanConfirm = true;
  std::function<void(const QString&)> onStreamIdHook;

  [[nodiscard]] int ends() const {
    int n = 0;
    for (const auto& e : events)
      if (e.startsWith("done:") || e.startsWith("end-error:")) ++n;
    return n;
  }

  ChatStreamCallbacks callbacks() {
    ChatStreamCallbacks c;
    c.onChunk = [this](const QString& t) { events << "chunk:" + t; };
    c.onDone = [this](const AgentResponse& r) { events << "done:" + describe(r); };
    c.onError = [this](const StreamError& e) {
      const ApiException* api = e.apiException();
      events << (api ? "error:" + e.toString() + "|" + api->body() : "end-error:" + e.toString());
    };
    c.onWebSearch = [this](const WebSearchResult& w) { events << "web:" + QString::fromUtf8(json::dump(w.toJson())); };
    c.onStatus = [this](const QString& s) { events << "status:" + s; };
    c.onUiPayload = [this](const Json& p) { events << "ui:" + QString::fromUtf8(json::dump(p)); };
    c.onStreamId = [this](const QString& id) {
      events << "id:" + id;
      if (onStreamIdHook) onStreamIdHook(id);
    };
    c.onAborted = [this] { events << "aborted"; };
    if (withPlanConfirm)
      c.onPlanConfirm = [this](const Json& p) { events << "plan:" + QString::fromUtf8(json::dump(p)); };
    c.onThinkingToken = [this](const QString& t) { events << "thinking:" + t; };
    return c;
  }
};

/// A body that holds every kind of line: multi-byte characters, "\r\n" endings, U+2028
/// inside a line, and a last line without "\n".
inline QByteArray everyLineKindBody() {
  return QByteArray(
             "[STREAM_ID] s-42 \r\n"
             "data: [THINKING] weigh ☃ options\r\n"
             "[STATUS] 📋 Creating project\n"
             "\n"
             "data: Héllo wörld 😀 \n"
             "data:  two-space\n"
             R"({"summary":"S","sources":[{"title":"T","url":"https://e.example","snippet":"sn"}]})"
             "\n"
             R"({"__type":"hv_ui","root":{"type":"text","text":"Ω"}})"
             "\n"
             R"({"__type":"plan_execution_proposal","planId":"p1"})"
             "\n"
             "• Alpha report [Alpha](https://a.example)  • Beta  Source: beta.example\n"
             "[ERROR] upstream timeout\n"
             "[RESCUE_DELEGATION]\n"
             "data: line one\xE2\x80\xA8line two\n"
             "[ABORTED]\n"
             R"([DONE] {"sessionId":"s1","contextUsed":5,"warnLevel":"ok"})"
             "\r\n") +
         QByteArray("tail without newline ✓");
}

}  // namespace hv::test
