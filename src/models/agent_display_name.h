#pragma once

#include <QString>

namespace hv {

/// How an agent's name reads in the chat header, the picker and the composer: a few
/// agents have fixed names ("code-agent" is "Halvenor Code Assistant"); any other name
/// is split at each "-", each piece gets its first character upper-cased and the
/// pieces are joined by single blanks ("data-analyst" is "Data Analyst", "a--b" is
/// "A  B").
[[nodiscard]] QString agentDisplayName(const QString& agentName);

}  // namespace hv
