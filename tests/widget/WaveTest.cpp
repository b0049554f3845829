// The sounds on Qt: the program's own bytes that TWave hands to the output; the WAVE
// reader and the feed that lets a sound be heard to its last sample; and the machine's
// output when there is no audio server, and loading it as a plugin. (TWave's own rules:
// tests/forms/WaveRulesTest.)

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "WWave.h"
#include "qt/sound/PluginSoundOutput.h"
#include "qt/sound/QtSoundOutput.h"
#include "platform/SoundOutput.h"
#include "sound/WaveData.h"

namespace {

// Records what TWave asks for.
class FakeSoundOutput : public SoundOutput {
 public:
  struct Request {
    QByteArray Wave;
    std::uint16_t Flags;
  };

  bool HasDevice() override { return true; }
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override {
    requests.push_back({QByteArray::fromRawData(reinterpret_cast<const char*>(wave.data()),
                                                static_cast<qsizetype>(wave.size())),
                        flags});
    return true;
  }
  void Stop() override {}

  std::vector<Request> requests;
};

// Wave1 as the full-screen window sets it up.
void SetUpAsWave1(TWave& wave, const char* name) {
  wave.SetWhereWave(wwInExe);
  wave.SetResourceType("WAVE");
  wave.SetOptions({woNoDefault});
  wave.SetWaveName(name);
}

const char* ResourceData(const char* name) {
  return reinterpret_cast<const char*>(QResource(QStringLiteral(":/sounds/") + name).data());
}

// A RIFF image: the header, a 16-byte format chunk (unless `format` is 0), an optional
// extra chunk, then `dataBytes` of samples, whose length field says `dataField`.
QByteArray MakeWave(int format, int channels, int rate, int bits, int dataBytes,
                    qint64 dataField = -1, const QByteArray& extraChunk = {}) {
  auto u32 = [](quint32 v) {
    const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(bytes, 4);
  };
  auto u16 = [](quint16 v) {
    const char bytes[] = {char(v), char(v >> 8)};
    return QByteArray(bytes, 2);
  };
  QByteArray body = "WAVE";
  if (format != 0) {
    body += "fmt " + u32(16) + u16(format) + u16(channels) + u32(rate) +
            u32(rate * channels * bits / 8) + u16(channels * bits / 8) + u16(bits);
  }
  body += extraChunk;
  body += "data" + u32(dataField < 0 ? dataBytes : quint32(dataField)) +
          QByteArray(dataBytes, '\x11');
  return "RIFF" + u32(body.size()) + body;
}

// Qt's resources hold every sound whole and uncompressed, so they play in place.
TEST(WaveTest, Wave1PlaysEachSoundFromTheProgramsOwnBytes) {
  struct Case {
    const char* Name;
    qsizetype Size;
  };
  for (const Case& sound : {Case{"POSUN", 778}, Case{"BLBE", 13372}, Case{"PIVO", 452350}}) {
    SCOPED_TRACE(sound.Name);
    FakeSoundOutput output;
    TWave wave(&output);
    SetUpAsWave1(wave, sound.Name);
    EXPECT_TRUE(wave.Play());
    ASSERT_EQ(output.requests.size(), 1u);
    const QByteArray& played = output.requests[0].Wave;
    EXPECT_EQ(played.size(), sound.Size);
    EXPECT_TRUE(played.startsWith("RIFF"));
    // Not a copy: the very bytes the program carries.
    EXPECT_EQ(played.constData(), ResourceData(sound.Name));
    EXPECT_EQ(output.requests[0].Flags, SoundFlag::Async | SoundFlag::NoDefault | SoundFlag::Memory);
    EXPECT_EQ(wave.PlayFlags(), 7);
  }
}

TEST(WaveDataTest, FindsTheSamplesOfPcmWavesOnly) {
  struct Case {
    const char* What;
    QByteArray Image;
    bool Valid;
    qsizetype Offset;
    qsizetype Length;
  };
  QFile pivo(QStringLiteral(":/sounds/PIVO"));
  ASSERT_TRUE(pivo.open(QIODevice::ReadOnly));
  const Case cases[] = {
      {"PIVO", pivo.readAll(), true, 44, 452306},
      {"mono 16-bit", MakeWave(1, 1, 44100, 16, 100), true, 44, 100},
      {"stereo 8-bit", MakeWave(1, 2, 22050, 8, 10), true, 44, 10},
      {"an odd chunk before the data", MakeWave(1, 1, 8000, 16, 8, -1, QByteArray("LIST\x03\0\0\0abc\0", 12)), true, 56, 8},
      {"a part frame at the end is dropped", MakeWave(1, 1, 44100, 16, 7), true, 44, 6},
      {"a data length past the end plays what is there", MakeWave(1, 1, 44100, 16, 40, 4000), true, 44, 40},
      {"floating point", MakeWave(3, 1, 44100, 32, 40), false, 0, 0},
      {"24-bit", MakeWave(1, 1, 44100, 24, 30), false, 0, 0},
      {"no channels", MakeWave(1, 0, 44100, 16, 40), false, 0, 0},
      {"no format chunk", MakeWave(0, 1, 44100, 16, 40), false, 0, 0},
      {"cut inside the header", MakeWave(1, 1, 44100, 16, 40).left(30), false, 0, 0},
      {"not RIFF", QByteArray("RIFX") + MakeWave(1, 1, 44100, 16, 40).mid(4), false, 0, 0},
      {"empty", QByteArray(), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<PcmWave> wave = ParsePcmWave(
        {reinterpret_cast<const std::uint8_t*>(c.Image.constData()), static_cast<std::size_t>(c.Image.size())});
    ASSERT_EQ(wave.has_value(), c.Valid);
    if (!wave) continue;
    EXPECT_EQ(wave->DataOffset, c.Offset);
    EXPECT_EQ(wave->DataLength, c.Length);
  }
}

// What lets a short sound be heard whole: after its samples the sink is given silence
// long enough to push them through every buffer, and only then does the feed run dry.
TEST(WaveDataTest, TheFeedServesTheSamplesThenSilenceThenNothing) {
  const QByteArray samples("\x01\x02\x03\x04\x05\x06", 6);
  WaveFeed feed;
  feed.Load(samples.constData(), samples.size(), '\0', 5, false);
  EXPECT_EQ(feed.bytesAvailable(), 11);
  EXPECT_EQ(feed.read(4), QByteArray("\x01\x02\x03\x04", 4));
  EXPECT_EQ(feed.read(100), QByteArray("\x05\x06\0\0\0\0\0", 7));
  EXPECT_TRUE(feed.Exhausted());
  EXPECT_EQ(feed.read(100), QByteArray());

  // Unsigned 8-bit silence is the middle value; a looping feed never runs dry.
  feed.Load(samples.constData(), 2, '\x80', 1, false);
  EXPECT_EQ(feed.read(10), QByteArray("\x01\x02\x80", 3));
  feed.Load(samples.constData(), 3, '\0', 0, true);
  EXPECT_EQ(feed.read(8), QByteArray("\x01\x02\x03\x01\x02\x03\x01\x02", 8));
  EXPECT_FALSE(feed.Exhausted());
}

// A new sound follows the one playing where the feed stands, but never before the
// first bytes of the old one have been served.
TEST(WaveDataTest, ASplicedSoundFollowsTheFirstBytesOfTheCutOne) {
  const QByteArray first("\x01\x02\x03\x04\x05\x06", 6);
  const QByteArray second("\x0A\x0B", 2);
  WaveFeed feed;
  feed.Load(first.constData(), first.size(), '\0', 3, false);
  feed.Splice(4, second.constData(), second.size(), '\0', 1, false);  // nothing read yet
  EXPECT_EQ(feed.bytesAvailable(), 7);
  EXPECT_EQ(feed.read(100), QByteArray("\x01\x02\x03\x04\x0A\x0B\0", 7));
  EXPECT_TRUE(feed.Exhausted());

  feed.Load(first.constData(), first.size(), '\0', 3, false);
  EXPECT_EQ(feed.read(2), QByteArray("\x01\x02", 2));
  feed.Splice(4, second.constData(), second.size(), '\0', 0, false);
  EXPECT_EQ(feed.read(100), QByteArray("\x03\x04\x0A\x0B", 4));

  feed.Load(first.constData(), first.size(), '\0', 3, false);
  EXPECT_EQ(feed.read(5), QByteArray("\x01\x02\x03\x04\x05", 5));
  feed.Splice(4, second.constData(), second.size(), '\0', 0, false);  // well under way: cut at once
  EXPECT_EQ(feed.read(100), QByteArray("\x0A\x0B", 2));
}

// Run in a fresh process so that no earlier test has met a real audio server.
TEST(QtSoundOutputDeathTest, WithoutAnAudioServerThereIsNoDeviceAndPlayAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("PULSE_SERVER", "unix:/nonexistent/varnok-no-audio-server", 1);
        QtSoundOutput output;
        TWave wave(&output);
        SetUpAsWave1(wave, "POSUN");
        bool aborted = false;
        try {
          wave.Play();
        } catch (const EAbort&) {
          aborted = true;
        }
        std::_Exit(!output.HasDevice() && aborted && !output.IsPlaying() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

// The output is a plugin loaded on the first sound; a missing or foreign file leaves
// the game silent, never stopped.
TEST(PluginSoundOutput, LoadsTheBuiltPluginOnFirstUse) {
  PluginSoundOutput output(QStringLiteral(VARNOK_SOUND_PLUGIN));
  EXPECT_FALSE(output.Loaded());
  output.Stop();  // nothing plays yet: no load for that
  EXPECT_FALSE(output.Loaded());
  EXPECT_TRUE(output.Load());
  EXPECT_TRUE(output.LoadError().isEmpty());
}

TEST(PluginSoundOutput, WithoutAUsablePluginThereIsNoDeviceAndNothingPlays) {
  QTemporaryDir dir;
  QFile text(dir.filePath(QStringLiteral("varnok-sound.so")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a library");
  text.close();
  for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), text.fileName()}) {
    SCOPED_TRACE(path.toStdString());
    PluginSoundOutput output(path);
    EXPECT_FALSE(output.HasDevice());
    EXPECT_FALSE(output.Load());
    EXPECT_FALSE(output.LoadError().isEmpty());
    QFile posun(QStringLiteral(":/sounds/POSUN"));
    ASSERT_TRUE(posun.open(QIODevice::ReadOnly));
    const QByteArray bytes = posun.readAll();
    EXPECT_FALSE(output.Play({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())},
                             SoundFlag::Async));
    output.Stop();
    TWave wave(&output);
    SetUpAsWave1(wave, "POSUN");
    EXPECT_THROW(wave.Play(), EAbort);
  }
}
