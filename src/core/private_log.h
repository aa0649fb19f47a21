#pragma once

#include <QDebug>
#include <QLoggingCategory>

namespace hv {

/// Lines that carry the user's own data: message text, response bodies, file contents,
/// location. They go to the category "hv.private", whose debug output is off unless
/// turned on (QT_LOGGING_RULES="hv.private.debug=true"), so a log attached to a bug
/// report tells nothing about what the user wrote or where they are. Secrets (tokens,
/// keys, codes) go to no category at all.
Q_DECLARE_LOGGING_CATEGORY(lcPrivate)

/// As hvLog, into the private category: hvPrivateLog("ChatCubit") << "Sending message: " << text.
#define hvPrivateLog(tag) qCDebug(hv::lcPrivate).noquote().nospace() << '[' << (tag) << "] "

}  // namespace hv
