#pragma once

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace hv::lan {

/// Reads a multipart/form-data body as it arrives, piece by piece, without holding a
/// part in memory: each part's headers, then its bytes in pieces, then its end.
class MultipartReader {
 public:
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  explicit MultipartReader(const QByteArray& boundary);

  /// A part begins. Return false to skip its bytes.
  std::function<bool(const Headers& headers)> onPartBegin;
  /// Bytes of the current part. Return false to stop reading (feed() then fails).
  std::function<bool(QByteArrayView bytes)> onPartData;
  /// The current part is complete. Return false to stop reading.
  std::function<bool()> onPartEnd;

  /// Takes the next bytes of the body; false once the body is malformed or a callback
  /// stopped the reading (error() says why).
  bool feed(QByteArrayView bytes);
  /// True once the closing delimiter has been read.
  [[nodiscard]] bool isComplete() const { return state_ == State::Done; }
  [[nodiscard]] const QString& error() const { return error_; }

  /// The boundary parameter of a Content-Type value, when it is multipart/form-data.
  [[nodiscard]] static std::optional<QByteArray> boundaryOf(const QByteArray& contentType);
  /// The file name of a part: the text after the first "filename=" of its
  /// Content-Disposition (one opening quote skipped, up to a quote, CR, LF or ";"),
  /// cut to its last "/" or "\" segment and trimmed. Empty when there is none.
  [[nodiscard]] static QString fileNameOf(const Headers& headers);

 private:
  enum class State { Preamble, AfterDelimiter, Headers, Body, Done, Failed };
  bool fail(const QString& why);
  bool step();

  QByteArray firstDelimiter_;  ///< "--" boundary
  QByteArray delimiter_;       ///< CRLF "--" boundary
  QByteArrayMatcher delimiterMatcher_;
  QByteArray buffer_;
  State state_ = State::Preamble;
  bool skipping_ = false;
  Headers headers_;
  QString error_;
};

}  // namespace hv::lan
