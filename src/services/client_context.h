#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace hv {

/// The facts about the user's machine and the current chat situation that go with every
/// chat message. The machine half (location, time zone, locale, platform, version) is
/// gathered once at start by ClientContextService; the chat engine adds the chat half
/// for each message. Every field is optional.
struct ClientContext {
  // Machine half.
  std::optional<QString> city;
  std::optional<QString> country;
  std::optional<QString> countryCode;
  /// A zone identifier, or "UTC" followed by the offset ("UTC+05:30").
  std::optional<QString> timezone;
  /// Language and region joined by "-" ("en-US").
  std::optional<QString> locale;
  std::optional<QString> latitude;
  std::optional<QString> longitude;
  std::optional<QString> platform;
  std::optional<QString> appVersion;

  // Chat half.
  /// Descriptions of the enabled MCP servers joined by ", ".
  std::optional<QString> connectedTools;
  std::optional<QString> projectId;
  std::optional<QString> projectName;
  /// The folder pinned for the chat; never empty when present.
  std::optional<QString> pinnedHostPath;
  std::optional<bool> planMode;
  std::optional<bool> learnMode;
  std::optional<bool> desktopRead;
  std::optional<bool> desktopWrite;
  std::optional<bool> desktopExec;
  std::optional<bool> desktopAccess;
  std::optional<bool> thinkingEnabled;

  /// An object of texts holding the present fields in declaration order; booleans are
  /// written as "true" or "false".
  [[nodiscard]] Json toJson() const;

  /// For the log only: coordinates, country code, version, project and pinned path are
  /// left out; absent values read "null".
  [[nodiscard]] QString toString() const;

  [[nodiscard]] ClientContext withProject(std::optional<QString> projectId, std::optional<QString> projectName) const;
  [[nodiscard]] ClientContext withPlanMode(std::optional<bool> planMode) const;
  [[nodiscard]] ClientContext withLearnMode(std::optional<bool> learnMode) const;
  /// An empty path is stored as absent.
  [[nodiscard]] ClientContext withPinnedHostPath(std::optional<QString> path) const;

  bool operator==(const ClientContext&) const = default;
};

}  // namespace hv
