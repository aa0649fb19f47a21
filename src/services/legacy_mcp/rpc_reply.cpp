#include "services/legacy_mcp/rpc_reply.h"

namespace hv {

RpcReply readRpcReply(const QString& data, qint64 id) {
  RpcReply out;
  const std::optional<Json> parsed = json::tryParse(data.toUtf8());
  if (!parsed || !parsed->is_object()) return out;
  const Json& reply = *parsed;
  const auto replyId = reply.find("id");
  if (replyId == reply.end()) return out;
  bool matches = false;
  if (replyId->is_number_integer())
    matches = replyId->get<std::int64_t>() == id;
  else if (replyId->is_number_unsigned())
    matches = id >= 0 && replyId->get<std::uint64_t>() == std::uint64_t(id);
  else if (replyId->is_number_float())
    matches = replyId->get<double>() == double(id);
  if (!matches) return out;
  const auto result = reply.find("result");
  if (result != reply.end()) {
    if (result->is_object()) {
      out.kind = RpcReply::Kind::result;
      out.result = *result;
    }
    return out;
  }
  out.error = QStringLiteral("RPC error");
  const auto error = reply.find("error");
  if (error != reply.end() && !error->is_null()) {
    if (!error->is_object()) return out;
    // An empty message says nothing: the caller would show an empty error.
    const auto message = error->find("message");
    if (message != error->end() && !message->is_null()) {
      const QString text =
          message->is_string() ? json::toQ(message->get<std::string>()) : QString::fromUtf8(json::dump(*message));
      if (!text.trimmed().isEmpty()) out.error = text;
    }
  }
  out.kind = RpcReply::Kind::error;
  return out;
}

}  // namespace hv
