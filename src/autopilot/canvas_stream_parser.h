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
///
/// A line or an event's data longer than the cap is not held: the event it belongs to is
/// skipped (counted in skippedEvents()) and reading goes on after it, the bytes in
/// between only scanned for their line break.
class CanvasStreamParser {
 public:
  /// The longest line or event data kept, in characters. Canvas events are small records;
  /// one this size is read and parsed on the UI thread in well under a frame, and a body
  /// that never ends a line is not held in memory without end.
  static constexpr qsizetype kMaxEventChars = 1024 * 1024;

  explicit CanvasStreamParser(qsizetype maxEventChars = kMaxEventChars) : maxEventChars_(maxEventChars) {}

  /// Reads the next bytes of the body; returns the events they complete. After an error
  /// nothing more is read.
  QList<CanvasEvent> feed(QByteArrayView bytes);
  /// The body ended cleanly: an event still open is emitted; a line without its final
  /// line break is dropped.
  QList<CanvasEvent> finish();

  /// Whether bytes of an unfinished line are held (the body was cut inside a line).
  [[nodiscard]] bool inLine() const { return !carried_.isEmpty() || !undecoded_.isEmpty() || skippingLine_; }
  /// Whether the open event holds data that does not read as JSON: the first of its data
  /// lines arrived, the rest did not (a service splits long data over several lines).
  [[nodiscard]] bool holdsPartialData() const;
  /// Events skipped so far for their size.
  [[nodiscard]] qsizetype skippedEvents() const { return skipped_; }

  /// Why reading stopped (malformed UTF-8, an oversized line); none while all is well.
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }

 private:
  void feedSlice(QByteArrayView bytes, QList<CanvasEvent>& out);
  void line(QStringView text, QList<CanvasEvent>& out);
  /// A line over the cap, beginning with `held` then `more`: an event's data line skips
  /// the event.
  void dropLine(QStringView held, QStringView more);
  void dispatch(QList<CanvasEvent>& out);
  void fail(const QString& why) { error_ = why; }

  QByteArray undecoded_;  // the start of a character split by a chunk
  QString carried_;       // the start of a line
  std::optional<std::int64_t> id_;
  std::optional<QString> name_;
  QString data_;
  std::optional<QString> error_;
  bool finished_ = false;
  qsizetype maxEventChars_;
  /// The rest of an overlong line is being passed over.
  bool skippingLine_ = false;
  /// The open event is skipped for its size.
  bool skippingEvent_ = false;
  qsizetype skipped_ = 0;
};

}  // namespace hv
