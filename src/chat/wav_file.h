#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <optional>

namespace hv {

/// The layout of a PCM WAV file.
struct WavInfo {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  /// Where the samples start in the file and how many bytes of them there are.
  qint64 dataOffset = 0;
  qint64 dataSize = 0;
};

/// The 44-byte RIFF header of a 16-bit (or other integer) PCM WAV file.
[[nodiscard]] QByteArray wavHeader(int sampleRate, int channels, int bitsPerSample, quint32 dataBytes);

/// Reads the header of a PCM WAV file from its first bytes (chunks other than "fmt " and
/// "data" are skipped). None when it is not integer PCM WAV. A data size running past the
/// end of `bytes` (written by a streaming encoder) is cut to what is there.
[[nodiscard]] std::optional<WavInfo> parseWav(const QByteArray& bytes);

/// A WAV file being written: PCM bytes go after a header whose sizes are filled in when
/// the file is closed, so an interrupted recording still leaves a readable file.
class WavFileWriter : public QIODevice {
  Q_OBJECT
 public:
  WavFileWriter(QString path, int sampleRate, int channels, QObject* parent = nullptr);
  ~WavFileWriter() override;

  /// Creates the file (which must not exist yet) and writes the header; false when it
  /// cannot be created.
  bool openFile();
  void close() override;
  [[nodiscard]] qint64 dataBytes() const { return dataBytes_; }
  [[nodiscard]] QString path() const { return file_.fileName(); }
  [[nodiscard]] QString fileError() const { return file_.errorString(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  QFile file_;
  int sampleRate_;
  int channels_;
  qint64 dataBytes_ = 0;
};

}  // namespace hv
