#pragma once

#include "models/project_models.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace hv {

/// When the user last opened a project on this machine, in epoch ms (0: never).
using LastOpenedLookup = std::function<std::int64_t(const QString& projectId)>;

/// The order key of a project in the switcher, in epoch ms: its last-opened time when
/// above 0, else its update time, else its creation time, else 0.
[[nodiscard]] std::int64_t switcherRank(const Project& project, const LastOpenedLookup& lastOpened);

/// The projects the switcher lists for `query` (trimmed, matched case-blind against the
/// name): every project but the home one (flagged default, the id "__default__" or
/// `homeProjectId`), highest rank first. Projects of equal rank keep the given order.
[[nodiscard]] QList<Project> switcherProjects(const QList<Project>& projects,
                                              const std::optional<QString>& homeProjectId, const QString& query,
                                              const LastOpenedLookup& lastOpened);

/// The line shown instead of an empty list; `query` is quoted as typed.
[[nodiscard]] QString switcherEmptyNote(const QString& query);

/// The letter on a project's avatar: the first character of the trimmed name, upper-cased,
/// or "?" when nothing is left.
[[nodiscard]] QString switcherAvatarLetter(const QString& name);

}  // namespace hv
