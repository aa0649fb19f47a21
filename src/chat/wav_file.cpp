#include "chat/wav_file.h"

#include <QtEndian>

#include <algorithm>

namespace hv {

namespace {

constexpr int kHeaderBytes = 44;
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;

void putU32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void putU16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

quint32 u32At(const QByteArray& bytes, qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
quint16 u16At(const QByteArray& bytes, qint64 at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }

}  // namespace

QByteArray wavHeader(int sampleRate, int channels, int bitsPerSample, quint32 dataBytes) {
  const quint16 blockAlign = static_cast<quint16>(channels * bitsPerSample / 8);
  QByteArray out;
  out.reserve(kHeaderBytes);
  out.append("RIFF", 4);
  putU32(out, 36 + dataBytes);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  putU32(out, 16);
  putU16(out, kFormatPcm);
  putU16(out, static_cast<quint16>(channels));
  putU32(out, static_cast<quint32>(sampleRate));
  putU32(out, static_cast<quint32>(sampleRate) * blockAlign);
  putU16(out, blockAlign);
  putU16(out, static_cast<quint16>(bitsPerSample));
  out.append("data", 4);
  putU32(out, dataBytes);
  return out;
}

std::optional<WavInfo> parseWav(const QByteArray& bytes) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  WavInfo info;
  bool haveFormat = false;
  qint64 at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const qint64 size = u32At(bytes, at + 4);
    const qint64 body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
      const quint16 format = u16At(bytes, body);
      if (format != kFormatPcm && format != kFormatExtensible) return std::nullopt;
      info.channels = u16At(bytes, body + 2);
      info.sampleRate = static_cast<int>(u32At(bytes, body + 4));
      info.bitsPerSample = u16At(bytes, body + 14);
      haveFormat = info.channels > 0 && info.sampleRate > 0 && info.bitsPerSample > 0 && info.bitsPerSample % 8 == 0;
      if (!haveFormat) return std::nullopt;
    } else if (id == "data") {
      if (!haveFormat) return std::nullopt;
      info.dataOffset = body;
      info.dataSize = std::min<qint64>(size, bytes.size() - body);
      return info;
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return std::nullopt;
}

WavFileWriter::WavFileWriter(QString path, int sampleRate, int channels, QObject* parent)
    : QIODevice(parent), file_(std::move(path)), sampleRate_(sampleRate), channels_(channels) {}

WavFileWriter::~WavFileWriter() { close(); }

bool WavFileWriter::openFile() {
  // A new file only: the name is predictable and the folder shared, so an existing
  // entry (a planted link among them) is refused rather than written through.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  if (file_.write(wavHeader(sampleRate_, channels_, 16, 0)) != kHeaderBytes) {
    file_.close();
    return false;
  }
  dataBytes_ = 0;
  return QIODevice::open(QIODevice::WriteOnly);
}

void WavFileWriter::close() {
  if (!isOpen()) return;
  QIODevice::close();
  // Sizes go in at the end: a RIFF file cannot say how long it will be while it grows.
  const QByteArray header = wavHeader(sampleRate_, channels_, 16, static_cast<quint32>(dataBytes_));
  if (file_.seek(0)) file_.write(header);
  file_.close();
}

qint64 WavFileWriter::readData(char*, qint64) { return -1; }

qint64 WavFileWriter::writeData(const char* data, qint64 size) {
  const qint64 written = file_.write(data, size);
  if (written > 0) dataBytes_ += written;
  return written;
}

}  // namespace hv
