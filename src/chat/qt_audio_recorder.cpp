#include "chat/qt_audio_recorder.h"

#include "chat/wav_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFileInfo>
#include <QMediaDevices>

#include <stdexcept>

namespace hv {

QtAudioRecorder::QtAudioRecorder(QObject* parent) : AudioRecorder(parent) {}

QtAudioRecorder::~QtAudioRecorder() {
  if (source_) source_->stop();
  source_.reset();
  writer_.reset();  // closes the file with its sizes filled in
}

QCoro::Task<bool> QtAudioRecorder::hasPermission() { co_return !QMediaDevices::defaultAudioInput().isNull(); }

QCoro::Task<void> QtAudioRecorder::start(RecordConfig config, QString path) {
  if (source_) throw std::runtime_error("already recording");
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) throw std::runtime_error("no microphone");
  QAudioFormat format;
  format.setSampleRate(config.sampleRate);
  format.setChannelCount(config.channels);
  format.setSampleFormat(QAudioFormat::Int16);
  // The platform's gain control, echo cancellation and noise suppression are not
  // switched on by Qt's audio source, as the dictation wants the raw signal.
  auto writer = std::make_unique<WavFileWriter>(path, config.sampleRate, config.channels);
  if (!writer->openFile())
    throw std::runtime_error("cannot create " + path.toStdString() + ": " + writer->fileError().toStdString());
  auto source = std::make_unique<QAudioSource>(device, format);
  source->start(writer.get());
  if (source->error() != QAudio::NoError) {
    writer->close();
    QFile::remove(path);
    throw std::runtime_error("the microphone could not be opened");
  }
  writer_ = std::move(writer);
  source_ = std::move(source);
  co_return;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop() {
  if (!source_ || !writer_) co_return std::nullopt;
  source_->stop();
  source_.reset();
  const QString path = writer_->path();
  writer_->close();
  writer_.reset();
  if (!QFileInfo::exists(path)) co_return std::nullopt;
  co_return path;
}

}  // namespace hv
