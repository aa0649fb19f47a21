#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

namespace hv {

/// The logging category of a component, "hv.<tag>" after the tag its lines carry
/// ("hv.ChatCubit"), made on first use and kept for the life of the process. Its lines
/// are on by default; QT_LOGGING_RULES="hv.ChatCubit.debug=false" silences one component.
[[nodiscard]] const QLoggingCategory& logCategory(const char* tag);

/// A diagnostic line tagged with its component: hvLog("ChatCubit") << "Pinned note " << name
/// prints "[ChatCubit] Pinned note ..." in the category "hv.ChatCubit". What the user wrote,
/// response bodies, file contents and location go to hvPrivateLog (core/private_log.h)
/// instead; secrets (tokens, keys, codes) go to no category at all.
inline QDebug hvLog(const char* tag) {
  return QMessageLogger().debug(logCategory(tag)).noquote().nospace() << '[' << tag << "] ";
}

inline QDebug hvWarn(const char* tag) {
  return QMessageLogger().warning(logCategory(tag)).noquote().nospace() << '[' << tag << "] ";
}

}  // namespace hv
