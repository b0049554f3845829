// The wave player's rules without any toolkit: its defaults and option bits, the names it
// keeps, which sound each name finds, the flags it asks the output for, and when it gives
// the silent abort.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WWave.h"
#include "forms/Resources.h"
#include "platform/SoundOutput.h"

namespace {

// Records what TWave asks for. Like the system's player it keeps one sound playing: a
// new one replaces it unless NoStop is asked for.
class RecordingOutput final : public SoundOutput {
 public:
  // The test decides this through `hasDevice`, so the cases without a device need no real sound
  // hardware.
  bool HasDevice() override { return hasDevice; }
  // A request refused because of NoStop returns before it is recorded, so `played` holds only the
  // requests that got past that check. A start that fails because `starts` is false is still
  // recorded.
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override {
    if ((flags & SoundFlag::NoStop) && playing) return false;
    // Only the pointer is stored, not a copy of the bytes. That lets tests compare addresses, but
    // whatever owns the bytes must outlive the checks.
    played.push_back({wave.data(), wave.size(), flags});
    // A failed start also clears `playing`, so a later NoStop request is not refused on its
    // account.
    playing = starts;
    return starts;
  }
  void Stop() override { playing = false; }

  // One recorded start, with the arguments as the player passed them.
  struct Request {
    const std::uint8_t* Data;
    std::size_t Size;
    std::uint16_t Flags;
  };
  bool hasDevice = true;
  bool starts = true;
  bool playing = false;
  std::vector<Request> played;
};

// Wave1 as the full-screen window sets it up.
void SetUpAsWave1(TWave& wave, const std::string& name) {
  // Replaces the defaults of a new TWave: the place becomes the resources, and the options become
  // woNoDefault alone, which drops woSync and woNoStop. Tests that want another place, type or
  // option set it after this call.
  wave.SetWhereWave(wwInExe);
  wave.SetResourceType("WAVE");
  wave.SetOptions({woNoDefault});
  wave.SetWaveName(name);
}

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before a player reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(WaveRules, StartsAsTheComponentDefaults) {
  RecordingOutput output;
  TWave wave(&output);
  EXPECT_EQ(wave.WhereWave(), wwInFile);
  EXPECT_EQ(wave.WaveName(), "");
  EXPECT_EQ(wave.ResourceType(), "");
  // woSync, woNoDefault and woNoStop together: 1 + 2 + 8 = 11.
  EXPECT_EQ(wave.Options().Bits(), 11);
  EXPECT_EQ(wave.Options(), (TWaveOptions{woSync, woNoDefault, woNoStop}));
  EXPECT_FALSE(wave.Options().Contains(woLoop));
}

TEST(WaveRules, OptionsAreOneByteOfFlagBits) {
  EXPECT_EQ(sizeof(TWaveOptions), 1u);
  EXPECT_EQ((TWaveOptions{woSync}).Bits(), 1);
  EXPECT_EQ((TWaveOptions{woNoDefault}).Bits(), 2);
  EXPECT_EQ((TWaveOptions{woLoop}).Bits(), 4);
  EXPECT_EQ((TWaveOptions{woNoStop}).Bits(), 8);
  EXPECT_EQ((TWaveOptions{}).Bits(), 0);
  // 0x0C is 4 + 8, so woLoop and woNoStop are set and woSync is not.
  const TWaveOptions fromByte = TWaveOptions::FromBits(0x0C);
  EXPECT_TRUE(fromByte.Contains(woLoop));
  EXPECT_TRUE(fromByte.Contains(woNoStop));
  EXPECT_FALSE(fromByte.Contains(woSync));
}

TEST(WaveRules, NamesKeepAtMost255BytesAndNeverSplitACharacter) {
  RecordingOutput output;
  TWave wave(&output);
  // Exactly at the limit, so nothing may be cut; the next two names go over it.
  wave.SetWaveName(std::string(255, 'A'));
  EXPECT_EQ(wave.WaveName(), std::string(255, 'A'));
  wave.SetWaveName(std::string(1000, 'B'));
  EXPECT_EQ(wave.WaveName(), std::string(255, 'B'));
  wave.SetResourceType(std::string(300, 'C'));
  EXPECT_EQ(wave.ResourceType(), std::string(255, 'C'));

  std::string czech;
  // 200 characters make 400 bytes. A cut at 255 would keep only the first byte of the 128th
  // character, so the name ends after 127 whole ones, at 254 bytes.
  for (int i = 0; i < 200; ++i) czech += "ž";  // two bytes each
  wave.SetWaveName(czech);
  EXPECT_EQ(wave.WaveName(), czech.substr(0, 254));
  // A short name after a long one must leave nothing of the long one behind.
  wave.SetWaveName("POSUN");
  EXPECT_EQ(wave.WaveName(), "POSUN");
}

class WaveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal. Each test gets a folder of its own.
    char pattern[] = "/tmp/varnok-wave-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// Wave1's set-up (from the resources, no stand-in) with another place, type or name.
TEST_F(WaveFiles, EachNameFindsItsSoundOrNothingOrTheSilentAbort) {
  // Plays means Play() returns true with one request recorded, Nothing means it returns false with
  // none, and Aborts means it throws EAbort with none.
  enum Outcome { Plays, Nothing, Aborts };
  struct Case {
    const char* What;
    TWhereWave Where;
    const char* Type;
    std::string Name;
    bool Device;
    Outcome Result;
    // Null unless the result is Plays; the loop moves on to the next case before reading it for
    // the other two.
    const char* Sound;  // the sound played, by its resource name
  };
  const std::span<const std::uint8_t> posun = ResourceBytes("sounds", "POSUN");
  ASSERT_FALSE(posun.empty());
  const std::string wave = (folder_ / "click.wav").string();
  const std::string text = (folder_ / "notes.txt").string();
  WriteFile(wave, posun);
  // The length 5 leaves out the literal's terminating zero. The text begins with a wave file's
  // RIFF tag but is too short to hold a RIFF header.
  WriteFile(text, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("RIFF?"), 5));
  // The place decides how a failed lookup ends: a missing resource aborts, while a missing or
  // unusable file just returns false. Without a device both places abort.
  const Case cases[] = {
      {"POSUN", wwInExe, "WAVE", "POSUN", true, Plays, "POSUN"},
      {"BLBE", wwInExe, "WAVE", "BLBE", true, Plays, "BLBE"},
      {"PIVO", wwInExe, "WAVE", "PIVO", true, Plays, "PIVO"},
      {"names and types in any case", wwInExe, "wave", "pivo", true, Plays, "PIVO"},
      {"mixed case", wwInExe, "Wave", "blbe", true, Plays, "BLBE"},
      {"no such resource", wwInExe, "WAVE", "HOUK", true, Aborts, nullptr},
      {"no name", wwInExe, "WAVE", "", true, Aborts, nullptr},
      {"no such type", wwInExe, "BITMAP", "POSUN", true, Aborts, nullptr},
      {"no type", wwInExe, "", "POSUN", true, Aborts, nullptr},
      {"a path is no resource name", wwInExe, "WAVE", "../sounds/POSUN", true, Aborts, nullptr},
      {"no output device", wwInExe, "WAVE", "BLBE", false, Aborts, nullptr},
      {"no output device for a file", wwInFile, "WAVE", wave, false, Aborts, nullptr},
      {"a PCM wave file", wwInFile, "", wave, true, Plays, "POSUN"},
      {"a file that is not a wave", wwInFile, "", text, true, Nothing, nullptr},
      {"a file that is not there", wwInFile, "", (folder_ / "missing.wav").string(), true, Nothing,
       nullptr},
      {"a folder", wwInFile, "", folder_.string(), true, Nothing, nullptr},
      {"no file name", wwInFile, "", "", true, Nothing, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    RecordingOutput output;
    output.hasDevice = c.Device;
    TWave wave(&output);
    SetUpAsWave1(wave, c.Name);
    // Must follow SetUpAsWave1, which would otherwise put back wwInExe and "WAVE".
    wave.SetWhereWave(c.Where);
    wave.SetResourceType(c.Type);
    if (c.Result == Aborts) {
      // Caught by hand, not with EXPECT_THROW, so that the exception's empty message can be
      // checked too.
      try {
        wave.Play();
        ADD_FAILURE() << "no abort";
      } catch (const EAbort& abort) {
        EXPECT_STREQ(abort.what(), "") << "the abort is silent";
      }
      EXPECT_TRUE(output.played.empty());
      continue;
    }
    EXPECT_EQ(wave.Play(), c.Result == Plays);
    if (c.Result == Nothing) {
      EXPECT_TRUE(output.played.empty());
      continue;
    }
    // An ASSERT, because the lines below index the first request.
    ASSERT_EQ(output.played.size(), 1u);
    const std::span<const std::uint8_t> bytes = ResourceBytes("sounds", c.Sound);
    ASSERT_EQ(output.played[0].Size, bytes.size());
    // SetUpAsWave1 leaves woSync out, which gives Async, and sets woNoDefault.
    const std::uint16_t flags = SoundFlag::Async | SoundFlag::NoDefault;
    if (c.Where == wwInExe) {
      // The program's own bytes, played in place.
      EXPECT_EQ(output.played[0].Data, bytes.data());
      EXPECT_EQ(output.played[0].Flags, flags | SoundFlag::Memory);
    } else {
      // A file's bytes sit in another buffer than the resource, so the contents are compared, not
      // the addresses.
      EXPECT_EQ(std::memcmp(output.played[0].Data, bytes.data(), bytes.size()), 0);
      EXPECT_EQ(output.played[0].Flags, flags);
    }
    EXPECT_EQ(wave.PlayFlags(), output.played[0].Flags);
  }
}

TEST_F(WaveFiles, AFileIsReadAndKeptWhileItPlays) {
  const std::span<const std::uint8_t> posun = ResourceBytes("sounds", "POSUN");
  ASSERT_FALSE(posun.empty());
  const std::filesystem::path path = folder_ / "varnok-wave-rules.wav";
  WriteFile(path, posun);
  RecordingOutput output;
  TWave wave(&output);
  // Replaces the defaults, so NoDefault and NoStop must be missing from the flags below. The place
  // stays at its default, wwInFile, which makes the name a path.
  wave.SetOptions({woSync, woLoop});
  wave.SetWaveName(path.string());
  EXPECT_TRUE(wave.Play());
  // With the file gone from its folder, the comparison below depends on bytes that `wave` still
  // holds after Play() has returned.
  std::filesystem::remove(path);
  ASSERT_EQ(output.played.size(), 1u);
  EXPECT_EQ(output.played[0].Flags, SoundFlag::Sync | SoundFlag::Loop);
  // The bytes the output was handed are still the file's after the call.
  EXPECT_TRUE(std::equal(posun.begin(), posun.end(), output.played[0].Data));
}

TEST(WaveRules, OptionsBecomeThePlayFlags) {
  struct Case {
    TWaveOptions Options;
    std::uint16_t Flags;  // with Memory, as for every sound from the resources
  };
  // The literal 4 in each row is the Memory flag. The default options, for example, give Sync,
  // NoDefault and NoStop, plus Memory for the resource.
  const Case cases[] = {
      {TWave::kDefaultOptions, SoundFlag::Sync | SoundFlag::NoDefault | SoundFlag::NoStop | 4},
      {{}, SoundFlag::Async | 4},
      {{woNoDefault}, SoundFlag::Async | SoundFlag::NoDefault | 4},
      {{woLoop}, SoundFlag::Async | SoundFlag::Loop | 4},
      {{woSync, woLoop}, SoundFlag::Sync | SoundFlag::Loop | 4},
  };
  for (const Case& c : cases) {
    // The cast makes the option byte print as a number, not as a character.
    SCOPED_TRACE(testing::Message() << "options " << int(c.Options.Bits()));
    RecordingOutput output;
    TWave wave(&output);
    SetUpAsWave1(wave, "POSUN");
    // Comes after SetUpAsWave1 so that the case's options replace woNoDefault.
    wave.SetOptions(c.Options);
    wave.Play();
    ASSERT_EQ(output.played.size(), 1u);
    EXPECT_EQ(output.played[0].Flags, c.Flags);
    EXPECT_EQ(wave.PlayFlags(), c.Flags);
  }
}

TEST(WaveRules, ANewSoundCutsOffThePlayingOneUnlessNoStopIsSet) {
  // Both players share this output, so the second one meets the sound the first left playing.
  RecordingOutput output;
  TWave wave1(&output);
  SetUpAsWave1(wave1, "PIVO");
  ASSERT_TRUE(wave1.Play());
  wave1.SetWaveName("POSUN");
  EXPECT_TRUE(wave1.Play());
  ASSERT_EQ(output.played.size(), 2u);
  EXPECT_EQ(output.played[1].Data, ResourceBytes("sounds", "POSUN").data());

  // A TWave with the default options does not interrupt: the start fails instead.
  TWave plain(&output);
  // The options are left alone here, since SetUpAsWave1 would remove woNoStop. POSUN is still
  // playing, so the output refuses BLBE before recording it and the count stays at 2.
  plain.SetWhereWave(wwInExe);
  plain.SetResourceType("WAVE");
  plain.SetWaveName("BLBE");
  EXPECT_FALSE(plain.Play());
  EXPECT_EQ(output.played.size(), 2u);
}

TEST(WaveRules, AStartTheOutputRefusesIsFalseNotAnError) {
  RecordingOutput output;
  // The device is present and the sound exists, so only the start itself fails. Play() then
  // returns false, where a missing device or resource would throw EAbort.
  output.starts = false;
  TWave wave(&output);
  SetUpAsWave1(wave, "BLBE");
  EXPECT_FALSE(wave.Play());
}

}  // namespace
