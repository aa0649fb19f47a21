#pragma once

#include "core/cubit.h"
#include "core/json.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace hv {

/// One canvas payload an answer delivered, with the time it arrived.
struct CanvasEntry {
  std::shared_ptr<const Json> payload;
  qint64 receivedAtMs = 0;
  bool operator==(const CanvasEntry& other) const { return payload == other.payload; }
};

/// The newest canvas entries, newest first, at most CanvasCubit::kMaxEntries.
struct CanvasState {
  std::vector<CanvasEntry> entries;
  // Every push and clear is a new state, even when the list looks the same.
  bool operator==(const CanvasState&) const = delete;
};

/// Keeps the most recent canvas payloads that answers delivered.
class CanvasCubit : public Cubit<CanvasState> {
  Q_OBJECT
 public:
  static constexpr int kMaxEntries = 20;

  explicit CanvasCubit(QObject* parent = nullptr) : Cubit(CanvasState{}, parent) {}

  /// Puts a new entry first and keeps the 20 newest.
  void push(const Json& payload);
  void clear() { publish(CanvasState{}); }
};

}  // namespace hv
