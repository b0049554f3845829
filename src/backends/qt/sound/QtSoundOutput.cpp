#include "qt/sound/QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

#include "sound/WaveData.h"

namespace {

const char* SamplesOf(std::span<const std::uint8_t> wave, const PcmWave& pcm) {
  return reinterpret_cast<const char*>(wave.data()) + pcm.DataOffset;
}

// What the sink buffers ahead; also about how late a sound is heard after Play.
constexpr qint64 kSinkBufferUSecs = 100'000;
// Silence fed after the samples. The feed is pulled at the pace the server plays, so
// once the silence is used up the last real sample has passed the sink's buffer and the
// device's own (about as long), and stopping the sink cannot drop any of it.
constexpr qint64 kSilenceUSecs = 2 * kSinkBufferUSecs + 200'000;
// A sound cut by the next one is still heard for at least its first 10 ms: the cut
// never swallows a sound whole, as it would when two come within the output's latency.
constexpr qint64 kHeardBeforeCutUSecs = 10'000;
// Stops a sound whose sink never reports that it ran dry.
constexpr qint64 kWatchdogSlackMs = 2000;

QAudioFormat::SampleFormat SampleFormatOf(int bitsPerSample) {
  switch (bitsPerSample) {
    case 8:
      return QAudioFormat::UInt8;
    case 16:
      return QAudioFormat::Int16;
    default:
      return QAudioFormat::Int32;
  }
}

// Qt's audio layer reports a missing sound server on stderr; here that only means "no
// device", which the wave player keeps silent.
QtMessageHandler previousMessageHandler = nullptr;

void DropSoundServerMessages(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
  if (message.startsWith(QLatin1String("PulseAudioService"))) return;
  previousMessageHandler(type, context, message);
}

}  // namespace

WaveFeed::WaveFeed(QObject* parent) : QIODevice(parent) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void WaveFeed::Load(const char* samples, qint64 length, char silenceByte, qint64 silence,
                    bool loop) {
  lead_.clear();
  leadPosition_ = 0;
  samples_ = samples;
  length_ = std::max<qint64>(length, 0);
  position_ = 0;
  silenceByte_ = silenceByte;
  silenceLeft_ = std::max<qint64>(silence, 0);
  loop_ = loop && length_ > 0;
}

void WaveFeed::Splice(qint64 keep, const char* samples, qint64 length, char silenceByte,
                      qint64 silence, bool loop) {
  QByteArray lead;
  const qint64 end = std::min(keep, length_);
  if (position_ < end && samples_ != nullptr) lead = QByteArray(samples_ + position_, end - position_);
  Load(samples, length, silenceByte, silence, loop);
  lead_ = lead;
}

void WaveFeed::Clear() { Load(nullptr, 0, 0, 0, false); }

qint64 WaveFeed::bytesAvailable() const {
  return (lead_.size() - leadPosition_) + (length_ - position_) + silenceLeft_ +
         QIODevice::bytesAvailable();
}

qint64 WaveFeed::readData(char* data, qint64 maxSize) {
  qint64 done = 0;
  while (done < maxSize) {
    if (leadPosition_ < lead_.size()) {
      const qint64 count = std::min(maxSize - done, lead_.size() - leadPosition_);
      std::memcpy(data + done, lead_.constData() + leadPosition_, static_cast<std::size_t>(count));
      leadPosition_ += count;
      done += count;
    } else if (position_ < length_) {
      const qint64 count = std::min(maxSize - done, length_ - position_);
      std::memcpy(data + done, samples_ + position_, static_cast<std::size_t>(count));
      position_ += count;
      done += count;
      if (loop_ && position_ == length_) position_ = 0;
    } else if (silenceLeft_ > 0) {
      const qint64 count = std::min(maxSize - done, silenceLeft_);
      std::memset(data + done, silenceByte_, static_cast<std::size_t>(count));
      silenceLeft_ -= count;
      done += count;
    } else {
      break;
    }
  }
  return done;
}

qint64 WaveFeed::writeData(const char*, qint64) { return -1; }

QtSoundOutput::QtSoundOutput(QObject* parent) : QObject(parent) {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, &QtSoundOutput::Stop);
}

QtSoundOutput::~QtSoundOutput() {
  watchdog_.stop();
  if (sink_) sink_->stop();
}

bool QtSoundOutput::HasDevice() {
  previousMessageHandler = qInstallMessageHandler(DropSoundServerMessages);
  const bool any = !QMediaDevices::audioOutputs().isEmpty();
  qInstallMessageHandler(previousMessageHandler);
  return any;
}

bool QtSoundOutput::Play(std::span<const std::uint8_t> wave, std::uint16_t flags) {
  const std::optional<PcmWave> pcm = ParsePcmWave(wave);
  if (!pcm || pcm->DataLength == 0) return false;
  if ((flags & SoundFlag::NoStop) && IsPlaying()) return false;

  QAudioFormat format;
  format.setSampleRate(pcm->SampleRate);
  format.setChannelCount(pcm->Channels);
  format.setSampleFormat(SampleFormatOf(pcm->BitsPerSample));

  const bool async = flags & SoundFlag::Async;
  const bool loop = async && (flags & SoundFlag::Loop);
  const char silenceByte = pcm->BitsPerSample == 8 ? char(0x80) : char(0);
  const qint64 silence = loop ? 0 : format.bytesForDuration(kSilenceUSecs);

  // A sound playing in the same format is cut where the feed stands: what the sink has
  // already taken of it is still heard (and at least its first milliseconds), then the
  // new sound follows without a gap. Stopping the sink instead would drop all that, and
  // a sound cut soon after its start would never be heard at all.
  if (async && CanSplice(format)) {
    watchdog_.stop();
    // The old bytes are still valid here: the caller keeps them until this call returns.
    wave_ = wave;
    feed_.Splice(format.bytesForDuration(kHeardBeforeCutUSecs),
                 SamplesOf(wave_, *pcm), pcm->DataLength, silenceByte, silence, loop);
    if (!loop) {
      watchdog_.start(static_cast<int>(
          (pcm->Duration(pcm->DataLength) + kHeardBeforeCutUSecs + kSilenceUSecs) / 1000 +
          kWatchdogSlackMs));
    }
    return true;
  }

  Stop();
  if (!PrepareSink(format)) return false;

  wave_ = wave;  // played in place: the bytes stay where they are
  feed_.Load(SamplesOf(wave_, *pcm), pcm->DataLength, silenceByte, silence, loop);
  sink_->start(&feed_);
  if (sink_->state() == QAudio::StoppedState || sink_->error() == QAudio::OpenError ||
      sink_->error() == QAudio::FatalError) {
    feed_.Clear();
    wave_ = {};
    return false;
  }
  playing_ = true;
  if (!loop) {
    watchdog_.start(static_cast<int>((pcm->Duration(pcm->DataLength) + kSilenceUSecs) / 1000 +
                                     kWatchdogSlackMs));
  }

  if (!async) {
    QEventLoop waiting;
    connect(this, &QtSoundOutput::Finished, &waiting, &QEventLoop::quit);
    if (playing_) waiting.exec();
  }
  return true;
}

void QtSoundOutput::Stop() {
  watchdog_.stop();
  if (sink_) sink_->stop();  // drops what the sink still buffers: the cut is immediate
  feed_.Clear();
  wave_ = {};
  if (playing_) {
    playing_ = false;
    emit Finished();
  }
}

bool QtSoundOutput::CanSplice(const QAudioFormat& format) const {
  if (!IsPlaying() || sink_->format() != format) return false;
  const QAudio::State state = sink_->state();
  return (state == QAudio::ActiveState || state == QAudio::IdleState) &&
         sink_->error() == QAudio::NoError &&
         sinkDevice_ == QMediaDevices::defaultAudioOutput().id();
}

bool QtSoundOutput::PrepareSink(const QAudioFormat& format) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  if (!sink_ || sink_->format() != format || sinkDevice_ != device.id()) {
    sink_.reset();
    sink_ = std::make_unique<QAudioSink>(device, format);
    // Queued: the sink reports its state from inside its own feeding code.
    connect(sink_.get(), &QAudioSink::stateChanged, this, &QtSoundOutput::SinkStateChanged,
            Qt::QueuedConnection);
    sinkDevice_ = device.id();
    ++sinksMade_;
  }
  // Asked for again before every start: the sink keeps the size the server granted last
  // time, a little less than asked, and a buffer shrunk below two of the sink's periods
  // stalls it for good before the first sample is heard.
  sink_->setBufferSize(format.bytesForDuration(kSinkBufferUSecs));
  return true;
}

void QtSoundOutput::SinkStateChanged() {
  if (!playing_ || !sink_) return;
  // Idle with the feed used up: all of the sound has been heard. (An idle sink with
  // feed left is a passing underrun; it goes on by itself.)
  const QAudio::State state = sink_->state();
  if ((state == QAudio::IdleState && feed_.Exhausted()) || state == QAudio::StoppedState) Stop();
}
