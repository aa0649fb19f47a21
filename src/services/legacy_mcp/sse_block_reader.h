#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace hv {

/// One event of a tool server's stream: its name (the last "event:" field, empty when
/// there is none) and the text of its first "data:" line, trimmed.
struct SseBlock {
  QString event;
  QString data;
  bool operator==(const SseBlock&) const = default;
};

/// Cuts a tool server's event stream into blocks: bytes in, blocks out, no socket.
///
/// The bytes must be UTF-8 (a character split between pieces is read whole; a malformed
/// sequence stops reading with an error). Lines end at LF, CR LF or a lone CR, as the
/// event-stream format allows, so servers that end lines the Windows or the old Mac way
/// are understood; a blank line ends a block. A block without its blank line is held
/// until the next piece. Lines starting with ":" are comments. However the body is cut
/// into pieces, the blocks and the error are those of the whole body.
class SseBlockReader {
 public:
  /// The longest block held, in characters. Replies carry a tool's result (a directory
  /// listing, a command's output); one this size is parsed on the UI thread in well under
  /// a frame, and a server that never ends a block is not held in memory without end.
  static constexpr qsizetype kMaxBlockChars = 4 * 1024 * 1024;

  explicit SseBlockReader(qsizetype maxBlockChars = kMaxBlockChars) : maxBlockChars_(maxBlockChars) {}

  /// Reads the next bytes; returns the blocks they complete. After an error nothing more
  /// is read.
  QList<SseBlock> feed(QByteArrayView bytes);

  /// Why reading stopped (malformed UTF-8, an oversized block); none while all is well.
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  /// Whether text of an unfinished block is held.
  [[nodiscard]] bool holdsPartialBlock() const { return !line_.isEmpty() || !lines_.isEmpty(); }

 private:
  void endLine(QList<SseBlock>& out);
  void endBlock(QList<SseBlock>& out);

  QStringDecoder decoder_{QStringDecoder::Utf8};  // holds a character split by a piece
  QString line_;                                  // the line being read
  QStringList lines_;                             // the complete lines of the open block
  qsizetype held_ = 0;                            // characters of the open block
  bool afterCr_ = false;                          // the last character was a CR: a LF next belongs to it
  std::optional<QString> error_;
  qsizetype maxBlockChars_;
};

}  // namespace hv
