#pragma once
// A scripted CEO loop that walks through every status the autopilot panel shows: idle, a
// refused start, running, awaiting approval without and with a frozen spine (and its
// architecture gate), executing, failed with and without a reason, blocked by a host
// set-up with and without a list of installables, blocked for the user's input and
// completed. It moves on by itself after a few status reads where the service would work
// on its own, and waits for the user's action at every gate. POST /dev/ceo-loop jumps to
// any stage by name.

#include "core/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hv::dev::ceo_tour {

/// Where one project's tour stands.
struct Tour {
  std::string stage = "idle";
  /// Status reads in the current stage.
  int reads = 0;
  /// The first start of a tour is refused as not ready; later ones start.
  bool refusedOnce = false;
};

/// An answer of a loop command.
struct Answer {
  int status = 200;
  Json body;
};

/// The stages, in the order the tour walks them.
[[nodiscard]] const std::vector<std::string>& stageNames();

/// Puts the tour at `stage`, writing the loop's status into `ceo` and a log line (newest
/// first) into `logs`. False for an unknown stage name.
bool setStage(Tour& tour, const std::string& stage, Json& ceo, std::vector<Json>& logs, std::int64_t now);

/// A status read: working stages add activity and move on after a few reads.
void onStatusRead(Tour& tour, Json& ceo, std::vector<Json>& logs, std::int64_t now);

/// A command of the loop ("start", "retry", "approve", "reject", "architecture/approve",
/// "setup-env/approve") with its request body.
[[nodiscard]] Answer command(Tour& tour, const std::string& verb, const Json& body, Json& ceo, std::vector<Json>& logs,
                             std::int64_t now);

}  // namespace hv::dev::ceo_tour
