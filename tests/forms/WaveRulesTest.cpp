// The wave player's rules without any toolkit: which sound each name finds, the flags
// it asks the output for, and when it gives the silent abort.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "WWave.h"
#include "forms/Resources.h"
#include "platform/SoundOutput.h"

namespace {

class RecordingOutput final : public SoundOutput {
 public:
  bool HasDevice() override { return hasDevice; }
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override {
    played.push_back({wave.data(), wave.size(), flags});
    return true;
  }
  void Stop() override {}

  struct Request {
    const std::uint8_t* Data;
    std::size_t Size;
    std::uint16_t Flags;
  };
  bool hasDevice = true;
  std::vector<Request> played;
};

TEST(WaveRules, EachNameFindsItsSoundOrTheSilentAbort) {
  struct Case {
    const char* What;
    TWhereWave Where;
    const char* Type;
    const char* Name;
    bool Device;
    bool Aborts;
    const char* Resource;  // the sound played, by its resource name
  };
  const Case cases[] = {
      {"a resource", wwInExe, "WAVE", "POSUN", true, false, "POSUN"},
      {"names and types in any case", wwInExe, "wave", "pivo", true, false, "PIVO"},
      {"no such resource", wwInExe, "WAVE", "HOUK", true, true, nullptr},
      {"no such type", wwInExe, "BITMAP", "POSUN", true, true, nullptr},
      {"no output device", wwInExe, "WAVE", "BLBE", false, true, nullptr},
      {"a file that is not there plays nothing", wwInFile, "", "/nonexistent/x.wav", true, false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    RecordingOutput output;
    output.hasDevice = c.Device;
    TWave wave(&output);
    wave.SetWhereWave(c.Where);
    wave.SetResourceType(c.Type);
    wave.SetOptions({woNoDefault});
    wave.SetWaveName(c.Name);
    if (c.Aborts) {
      EXPECT_THROW(wave.Play(), EAbort);
      EXPECT_TRUE(output.played.empty());
      continue;
    }
    EXPECT_EQ(wave.Play(), c.Resource != nullptr);
    if (c.Resource == nullptr) {
      EXPECT_TRUE(output.played.empty());
      continue;
    }
    ASSERT_EQ(output.played.size(), 1u);
    // The program's own bytes, played in place.
    const std::span<const std::uint8_t> bytes = ResourceBytes("sounds", c.Resource);
    EXPECT_EQ(output.played[0].Data, bytes.data());
    EXPECT_EQ(output.played[0].Size, bytes.size());
    EXPECT_EQ(output.played[0].Flags, SoundFlag::Async | SoundFlag::NoDefault | SoundFlag::Memory);
  }
}

TEST(WaveRules, AFileIsReadAndKeptWhileItPlays) {
  const std::span<const std::uint8_t> posun = ResourceBytes("sounds", "POSUN");
  ASSERT_FALSE(posun.empty());
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "varnok-wave-rules.wav";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(posun.data()),
             static_cast<std::streamsize>(posun.size()));
  RecordingOutput output;
  TWave wave(&output);
  wave.SetOptions({woSync, woLoop});
  wave.SetWaveName(path.string());
  EXPECT_TRUE(wave.Play());
  std::filesystem::remove(path);
  ASSERT_EQ(output.played.size(), 1u);
  EXPECT_EQ(output.played[0].Flags, SoundFlag::Sync | SoundFlag::Loop);
  // The bytes the output was handed are still the file's after the call.
  EXPECT_TRUE(std::equal(posun.begin(), posun.end(), output.played[0].Data));
}

}  // namespace
