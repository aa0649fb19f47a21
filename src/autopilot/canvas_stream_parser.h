#pragma once

#include "autopilot/autopilot_canvas_models.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// Reads the autopilot's server-sent event stream: bytes in, events out, no socket.
///
/// Lines end at "\n" (a "\r" before it is dropped); "id:", "event:" and "data:" lines
/// build an event, a blank line emits it, ":" comments and other lines ("retry:"
/// included) are skipped. Data lines are joined back to back, and the joined text is the
/// event's data when it is a JSON object (another JSON value gives an empty object, text
/// that is not JSON gives {"raw": text}). The bytes must be UTF-8; a character split
/// between two chunks is read whole. However the body is cut into chunks, the events and
/// the error are those of the whole body.
class CanvasStreamParser {
 public:
  /// The longest line or event data kept: a body that never ends a line is refused
  /// rather than held in memory without end.
  static constexpr qsizetype kMaxPendingBytes = 16 * 1024 * 1024;

  /// Reads the next bytes of the body; returns the events they complete. After an error
  /// nothing more is read.
  QList<CanvasEvent> feed(QByteArrayView bytes);
  /// The body ended cleanly: an event still open is emitted; a line without its final
  /// line break is dropped.
  QList<CanvasEvent> finish();

  /// Whether bytes of an unfinished line are held (the body was cut inside a line).
  [[nodiscard]] bool inLine() const { return !carried_.isEmpty() || !undecoded_.isEmpty(); }

  /// Why reading stopped (malformed UTF-8, an oversized line); none while all is well.
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }

 private:
  void line(QStringView text, QList<CanvasEvent>& out);
  void dispatch(QList<CanvasEvent>& out);
  void fail(const QString& why) { error_ = why; }

  QByteArray undecoded_;  // the start of a character split by a chunk
  QString carried_;       // the start of a line
  std::optional<std::int64_t> id_;
  std::optional<QString> name_;
  QString data_;
  std::optional<QString> error_;
  bool finished_ = false;
};

}  // namespace hv
