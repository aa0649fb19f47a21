#pragma once

#include <QDebug>
#include <QString>

namespace hv {

/// A diagnostic line tagged with its component: hvLog("ChatCubit") << "Sending message: " << text
/// prints "[ChatCubit] Sending message: ...". Secrets (tokens, keys, codes) never go here.
inline QDebug hvLog(const char* tag) { return qDebug().noquote().nospace() << '[' << tag << "] "; }

inline QDebug hvWarn(const char* tag) { return qWarning().noquote().nospace() << '[' << tag << "] "; }

}  // namespace hv
