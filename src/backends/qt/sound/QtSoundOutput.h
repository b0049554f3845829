#pragma once
// The machine's audio output through Qt Multimedia. A QAudioSink pulls the sound's
// samples straight from its bytes, then silence long enough for the last real sample
// to be heard: a sink stopped as soon as its source runs dry drops what it and the
// device still buffer, which would swallow the end of every sound and all of a click.

#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <memory>

#include "platform/SoundOutput.h"

class QAudioFormat;
class QAudioSink;

// Serves the samples of one sound, then a stretch of silence, or the samples over and
// over. Reads from the caller's bytes; copies nothing in advance.
class WaveFeed final : public QIODevice {
 public:
  explicit WaveFeed(QObject* parent = nullptr);

  // `silenceByte` is the value of a silent sample byte (0x80 for unsigned 8-bit data).
  void Load(const char* samples, qint64 length, char silenceByte, qint64 silence, bool loop);
  // Like Load, but first serves what has not yet been read of the first `keep` bytes of
  // the sound loaded now (copied, so its bytes may go), then the new sound.
  void Splice(qint64 keep, const char* samples, qint64 length, char silenceByte, qint64 silence,
              bool loop);
  void Clear();
  // Samples and silence have all been read (a looping feed never ends).
  bool Exhausted() const {
    return !loop_ && leadPosition_ >= lead_.size() && position_ >= length_ && silenceLeft_ == 0;
  }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  QByteArray lead_;  // served before the samples
  qint64 leadPosition_ = 0;
  const char* samples_ = nullptr;
  qint64 length_ = 0;
  qint64 position_ = 0;
  qint64 silenceLeft_ = 0;
  char silenceByte_ = 0;
  bool loop_ = false;
};

class QtSoundOutput final : public QObject, public SoundOutput {
  Q_OBJECT

 public:
  explicit QtSoundOutput(QObject* parent = nullptr);
  ~QtSoundOutput() override;

  // True when the system lists at least one audio output.
  bool HasDevice() override;
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override;
  void Stop() override;

  bool IsPlaying() const { return sink_ != nullptr && playing_; }
  // How many sinks this output has made; one serves every sound of one format.
  int SinksMade() const { return sinksMade_; }

 signals:
  void Finished();

 private:
  bool PrepareSink(const QAudioFormat& format);
  // Whether a new sound of `format` can follow the one playing in the same running sink.
  bool CanSplice(const QAudioFormat& format) const;
  void SinkStateChanged();

  std::span<const std::uint8_t> wave_;  // the bytes that play, kept valid by the caller
  WaveFeed feed_;
  std::unique_ptr<QAudioSink> sink_;
  QByteArray sinkDevice_;
  QTimer watchdog_;
  bool playing_ = false;
  int sinksMade_ = 0;
};
