#pragma once

#include <QByteArray>

namespace hv {

/// Turns interleaved 16-bit PCM of any rate and channel count into mono 16-bit PCM at
/// another rate, chunk by chunk: the channels are averaged and the samples linearly
/// interpolated, carrying the position between chunks so that the joins are seamless.
class MonoResampler {
 public:
  MonoResampler(int inRate, int channels, int outRate);

  /// Converts the next chunk (a partial frame at its end is kept for the next call).
  [[nodiscard]] QByteArray push(const QByteArray& interleaved);

 private:
  int inRate_;
  int channels_;
  int outRate_;
  double position_ = 0;  ///< next output position, in input frames from `previous_`
  double previous_ = 0;  ///< last mono input sample of the previous chunk
  bool primed_ = false;
  QByteArray pending_;  ///< bytes of an incomplete frame
};

}  // namespace hv
