#include "chat/pcm_resampler.h"

#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace hv {

MonoResampler::MonoResampler(int inRate, int channels, int outRate)
    : inRate_(std::max(1, inRate)), channels_(std::max(1, channels)), outRate_(std::max(1, outRate)) {}

QByteArray MonoResampler::push(const QByteArray& interleaved) {
  const QByteArray bytes = pending_ + interleaved;
  const int frameBytes = 2 * channels_;
  const qsizetype frames = bytes.size() / frameBytes;
  pending_ = bytes.mid(frames * frameBytes);
  if (frames == 0) return {};

  // Mono samples of this chunk, preceded by the last one of the previous chunk, so that
  // index 0 is `previous_` and the chunk's own frames start at index 1.
  QVector<double> mono(frames + 1);
  mono[0] = previous_;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  for (qsizetype f = 0; f < frames; ++f) {
    double sum = 0;
    for (int c = 0; c < channels_; ++c) sum += qFromLittleEndian<qint16>(data + (f * channels_ + c) * 2);
    mono[f + 1] = sum / channels_;
  }
  if (!primed_) {
    // The very first sample has no predecessor: start exactly on it.
    mono[0] = mono[1];
    position_ = 1;
    primed_ = true;
  }

  const double step = double(inRate_) / outRate_;
  QByteArray out;
  out.reserve(int(frames / step + 2) * 2);
  while (position_ < frames) {
    const auto i = static_cast<qsizetype>(std::floor(position_));
    const double t = position_ - i;
    const double a = mono[i];
    const double b = mono[i + 1];
    const double v = std::clamp(std::round(a + (b - a) * t), -32768.0, 32767.0);
    char sample[2];
    qToLittleEndian<qint16>(static_cast<qint16>(v), sample);
    out.append(sample, 2);
    position_ += step;
  }
  position_ -= frames;
  previous_ = mono[frames];
  return out;
}

}  // namespace hv
