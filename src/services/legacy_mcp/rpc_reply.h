#pragma once

#include "core/json.h"

#include <QString>

namespace hv {

/// What a "message" event of the tool-server transport means for the call waiting on it.
struct RpcReply {
  enum class Kind {
    /// Not this call's reply, or not one that can be read: wait for the next.
    skip,
    /// The call's result object.
    result,
    /// The call failed with `error`.
    error,
  };
  Kind kind = Kind::skip;
  Json result;
  QString error;
};

/// Reads an event's data as the reply to request `id`: a JSON object whose "id" is that
/// number (written as a number, not as text). A "result" object wins; a "result" of
/// another type (null included) or an "error" that is not an object is skipped; without a
/// "result" the reply is a failure with the "error" object's "message" as text, or
/// "RPC error" without one. The data goes through the app's JSON entry point, with its
/// nesting limit.
[[nodiscard]] RpcReply readRpcReply(const QString& data, qint64 id);

}  // namespace hv
