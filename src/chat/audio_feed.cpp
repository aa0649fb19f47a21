#include "chat/audio_feed.h"

#include "chat/wav_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <stdexcept>

namespace hv {

namespace {
// 100 ms of 16 kHz mono 16-bit audio: small enough for timely results.
constexpr int kChunkBytes = AudioFeed::kSampleRate / 10 * 2;
}  // namespace

MicrophoneFeed::MicrophoneFeed(QObject* parent) : AudioFeed(parent) {}

MicrophoneFeed::~MicrophoneFeed() { stop(); }

void MicrophoneFeed::start() {
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) throw std::runtime_error("no microphone");
  QAudioFormat format;
  format.setSampleRate(kSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) {
    // Take the device's own rate and channels; the resampler brings them to 16 kHz mono.
    const QAudioFormat preferred = device.preferredFormat();
    format.setSampleRate(preferred.sampleRate());
    format.setChannelCount(preferred.channelCount());
    if (!device.isFormatSupported(format)) throw std::runtime_error("the microphone offers no 16-bit format");
  }
  resampler_ = std::make_unique<MonoResampler>(format.sampleRate(), format.channelCount(), kSampleRate);
  source_ = std::make_unique<QAudioSource>(device, format);
  io_ = source_->start();
  if (io_ == nullptr || source_->error() != QAudio::NoError) {
    source_.reset();
    throw std::runtime_error("the microphone could not be opened");
  }
  connect(io_, &QIODevice::readyRead, this, [this] {
    if (io_ == nullptr) return;
    const QByteArray pcm = resampler_->push(io_->readAll());
    if (!pcm.isEmpty()) emit samples(pcm);
  });
}

void MicrophoneFeed::stop() {
  if (!source_) return;
  source_->stop();
  source_.reset();
}

WavFileFeed::WavFileFeed(QString path, QObject* parent) : AudioFeed(parent), path_(std::move(path)) {}

void WavFileFeed::start() {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path_.toStdString());
  const QByteArray bytes = file.readAll();
  const std::optional<WavInfo> info = parseWav(bytes);
  if (!info || info->bitsPerSample != 16) throw std::runtime_error("not a 16-bit PCM WAV file");
  MonoResampler resampler(info->sampleRate, info->channels, kSampleRate);
  const QByteArray pcm = resampler.push(bytes.mid(info->dataOffset, info->dataSize));
  stopped_ = false;
  // Delivered from the event loop, after the listener has connected.
  QTimer::singleShot(0, this, [this, pcm] {
    for (qsizetype at = 0; at < pcm.size() && !stopped_; at += kChunkBytes) emit samples(pcm.mid(at, kChunkBytes));
    if (!stopped_) emit ended();
  });
}

}  // namespace hv
