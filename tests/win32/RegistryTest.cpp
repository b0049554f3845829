// TRegistry on the Windows registry (Wine's): the same rules as the file store, the
// settings readers on it, and the top-score tables' read-modify-write.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WineRegistry.h"
#include "platform/Registry.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace {

using Win32RegistryTest = WineRegistryTest;

TEST_F(Win32RegistryTest, MissingKeyOpensOnlyWhenCreating) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kProgramKey, false));
  EXPECT_TRUE(registry.CurrentPath().empty());
  EXPECT_TRUE(registry.OpenKey(kProgramKey, true));
  EXPECT_EQ(registry.CurrentPath(), "HKEY_CURRENT_USER\\Software\\Varnok Puzzle");
  TRegistry again;
  EXPECT_TRUE(again.OpenKey(kProgramKey, false)) << "the created key stays";
}

TEST_F(Win32RegistryTest, BothPathSpellingsReachTheSameKey) {
  WriteKey("\"Speed\"=dword:00000004\r\n");
  for (const char* path : {"Software\\Varnok Puzzle", "\\Software\\Varnok Puzzle", "software\\VARNOK PUZZLE"}) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(path, false)) << path;
    EXPECT_EQ(registry.ReadInteger("speed"), 4) << path;
  }
  // Relative to the open key, and from the root again with a leading backslash.
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("Software", false));
  ASSERT_TRUE(registry.OpenKey("Varnok Puzzle", false));
  EXPECT_EQ(registry.ReadInteger("Speed"), 4);
  EXPECT_FALSE(registry.OpenKey("Software\\Varnok Puzzle", false)) << "relative to the open key";
  EXPECT_EQ(registry.ReadInteger("Speed"), 4) << "a failed open keeps the key that was open";
  EXPECT_TRUE(registry.OpenKey("\\Software\\Varnok Puzzle", false));
  EXPECT_EQ(registry.ReadInteger("Speed"), 4);
}

TEST_F(Win32RegistryTest, ReadsRaiseOrStayQuietAsTheirRulesSay) {
  WriteKey(
      "\"Dword\"=dword:fffffffd\r\n"
      "\"Text\"=\"7\"\r\n"
      "\"Blob\"=hex:01,02,03\r\n"
      "\"Long\"=hex(4):01,00,00,00,00\r\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, false));
  EXPECT_EQ(registry.ReadInteger("Dword"), -3);
  EXPECT_TRUE(registry.ReadBool("Dword"));
  for (const char* name : {"Missing", "Text", "Blob", "Long"}) {
    EXPECT_THROW(registry.ReadInteger(name), ERegistryException) << name;
    EXPECT_THROW(registry.ReadBool(name), ERegistryException) << name;
  }

  std::array<std::uint8_t, 4> buffer{9, 9, 9, 9};
  EXPECT_EQ(registry.ReadBinaryData("Missing", buffer.data(), 4), 0);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{9, 9, 9, 9})) << "a missing value leaves the buffer";
  EXPECT_EQ(registry.ReadBinaryData("Blob", buffer.data(), 4), 3);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{1, 2, 3, 9}));
  EXPECT_THROW(registry.ReadBinaryData("Blob", buffer.data(), 2), ERegistryException) << "oversized";
  EXPECT_THROW(registry.ReadBinaryData("Dword", buffer.data(), 4), ERegistryException) << "wrong type";
  EXPECT_THROW(registry.ReadBinaryData("Text", buffer.data(), 4), ERegistryException) << "wrong type";
}

TEST_F(Win32RegistryTest, NoOpenKeyRaisesOnReadAndWriteButNotOnBinaryReadOrDelete) {
  TRegistry registry;
  std::uint8_t byte = 5;
  EXPECT_THROW(registry.ReadInteger("Speed"), ERegistryException);
  EXPECT_THROW(registry.WriteInteger("Speed", 1), ERegistryException);
  EXPECT_THROW(registry.WriteBinaryData("Score4", &byte, 1), ERegistryException);
  EXPECT_THROW(registry.WriteIntegers({{"Speed", 1}, {"Number", 0}}), ERegistryException);
  EXPECT_THROW(registry.RewriteBinaryData("Score4", [](const RegistryValue*) { return std::vector<std::uint8_t>{}; }),
               ERegistryException);
  EXPECT_EQ(registry.ReadBinaryData("Score4", &byte, 1), 0);
  EXPECT_FALSE(registry.DeleteValue("Score4"));
}

TEST_F(Win32RegistryTest, WritesReadBackAndDeleteOnce) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, true));
  registry.WriteInteger("Speed", -2);
  registry.WriteBool("Sound", true);
  registry.WriteIntegers({{"Number", 1}, {"Language", -1}});
  std::vector<std::uint8_t> blob(160);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i);
  registry.WriteBinaryData("Score4", blob.data(), static_cast<int>(blob.size()));

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey(kProgramKey, false));
  EXPECT_EQ(reader.ReadInteger("Speed"), -2);
  EXPECT_TRUE(reader.ReadBool("Sound"));
  EXPECT_EQ(reader.ReadInteger("Number"), 1);
  EXPECT_EQ(reader.ReadInteger("Language"), -1);
  std::vector<std::uint8_t> back(160);
  EXPECT_EQ(reader.ReadBinaryData("Score4", back.data(), 160), 160);
  EXPECT_EQ(back, blob);
  EXPECT_TRUE(reader.DeleteValue("Sound"));
  EXPECT_FALSE(reader.DeleteValue("Sound"));
  EXPECT_THROW(registry.ReadBool("Sound"), ERegistryException) << "the system's value, not a copy";
}

TEST_F(Win32RegistryTest, RewriteSeesTheStoredValueOfTheMoment) {
  WriteKey("\"Score5\"=hex:01,02\r\n\"Speed\"=dword:00000001\r\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, false));
  std::vector<std::string> seen;
  const auto record = [&](const RegistryValue* stored) {
    seen.push_back(stored == nullptr ? "none"
                                     : std::to_string(stored->Type) + ":" + std::to_string(stored->Data.size()));
    return std::vector<std::uint8_t>{7, 7, 7};
  };
  TRegistry other;  // another program changes the value after the open
  ASSERT_TRUE(other.OpenKey(kProgramKey, false));
  const std::uint8_t changed[4] = {1, 2, 3, 4};
  other.WriteBinaryData("Score5", changed, 4);
  registry.RewriteBinaryData("Score5", record);
  registry.RewriteBinaryData("Speed", record);
  registry.RewriteBinaryData("Score4", record);
  EXPECT_EQ(seen, (std::vector<std::string>{"3:4", "4:4", "none"}));
  std::array<std::uint8_t, 3> back{};
  EXPECT_EQ(registry.ReadBinaryData("Speed", back.data(), 3), 3) << "rewritten as binary";
}

// Adds 1 to a two-byte counter in "Counter" `rounds` times, each a read-modify-write.
// Two programs count longer than two threads: they start a little apart.
constexpr int kThreadRounds = 150;
constexpr int kProgramRounds = 10000;
void CountInRewrites(int rounds) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, true));
  for (int round = 0; round < rounds; ++round)
    registry.RewriteBinaryData("Counter", [](const RegistryValue* stored) {
      std::vector<std::uint8_t> counter = stored ? stored->Data : std::vector<std::uint8_t>(2, 0);
      const int value = counter[0] | counter[1] << 8;
      std::this_thread::yield();  // widen the window between the read and the write
      return std::vector<std::uint8_t>{static_cast<std::uint8_t>(value + 1),
                                       static_cast<std::uint8_t>((value + 1) >> 8)};
    });
}

int StoredCounter() {
  TRegistry registry;
  std::uint8_t counter[2] = {};
  if (!registry.OpenKey(kProgramKey, false) || registry.ReadBinaryData("Counter", counter, 2) != 2) return -1;
  return counter[0] | counter[1] << 8;
}

// Two writers that read, change and write the same value at once (two savers ending
// together) lose nothing: each read-modify-write holds the system-wide lock. Two
// threads here; two programs in registry_roundtrip.sh.
TEST_F(Win32RegistryTest, RewritesFromTwoWritersAtOnceLoseNothing) {
  std::thread first(CountInRewrites, kThreadRounds), second(CountInRewrites, kThreadRounds);
  first.join();
  second.join();
  EXPECT_EQ(StoredCounter(), 2 * kThreadRounds);
}

// The settings readers and the dialog's writer on the system's registry.
TEST_F(Win32RegistryTest, SettingsReadersAndWriter) {
  struct Case {
    const char* stored;  // nullptr: no key
    int stepDelay, boardSize, language;
    ConfigSettings dialog;
  };
  const Case cases[] = {
      {nullptr, 100, 5, 0, {2, 0, true, 0}},
      {"\"Speed\"=dword:00000007\r\n\"Number\"=dword:00000002\r\n", 40, 4, 0, {5, 1, true, 0}},
      {"\"Speed\"=\"3\"\r\n\"Language\"=dword:00000002\r\n", 100, 5, 0, {2, 0, true, 1}},
      {"\"Speed\"=hex:03,00,00,00\r\n\"Language\"=dword:00000001\r\n", 100, 5, 1, {2, 0, true, 1}},
  };
  for (const Case& c : cases) {
    const std::string label = c.stored ? c.stored : "(no key)";
    if (c.stored) WriteKey(c.stored);
    else RemoveProgramKey();
    PuzzleState state;
    ReadSaverSettings(state);
    EXPECT_EQ(state.StepDelay, c.stepDelay) << label;
    EXPECT_EQ(state.BoardSize, c.boardSize) << label;
    EXPECT_EQ(state.Language, c.language) << label;
    const ConfigSettings dialog = ReadConfigSettings();
    EXPECT_EQ(dialog.Speed, c.dialog.Speed) << label;
    EXPECT_EQ(dialog.Number, c.dialog.Number) << label;
    EXPECT_EQ(dialog.Language, c.dialog.Language) << label;
  }

  RemoveProgramKey();
  WriteConfigSettings({4, 1, false, 1});
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 60);
  EXPECT_EQ(state.BoardSize, 5);
  EXPECT_FALSE(state.SoundEnabled);
  EXPECT_EQ(state.Language, 1);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The steps of registry_roundtrip.sh: a store the Linux program wrote, imported with
// `regedit /S`, reads back value for value through TRegistry; the values TRegistry
// writes, exported with `regedit /E`, read back through the store's text reader; two
// programs counting in one value at once. VARNOK_REG_FILE names the .reg file; without
// it these steps are skipped.
class RegistryRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::getenv("VARNOK_REG_FILE");
    if (file_ == nullptr) GTEST_SKIP() << "run by registry_roundtrip.sh";
  }
  const char* file_ = nullptr;
};

TEST_F(RegistryRoundTrip, ImportedStoreReadsBackThroughTRegistry) {
  const RegistryDocument written = ParseRegistryText(ReadFile(file_));
  ASSERT_EQ(written.Keys.size(), 1u);
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, false));
  for (const RegistryValue& value : written.Keys[0].Values) {
    if (value.Type == REG_DWORD) {
      std::uint32_t number = 0;
      for (std::size_t i = 0; i < value.Data.size(); ++i) number |= std::uint32_t{value.Data[i]} << (8 * i);
      EXPECT_EQ(registry.ReadInteger(value.Name), static_cast<std::int32_t>(number)) << value.Name;
    } else {
      ASSERT_EQ(value.Type, REG_BINARY) << value.Name;
      std::vector<std::uint8_t> data(value.Data.size() + 1);
      EXPECT_EQ(registry.ReadBinaryData(value.Name, data.data(), static_cast<int>(data.size())),
                static_cast<int>(value.Data.size()))
          << value.Name;
      data.pop_back();
      EXPECT_EQ(data, value.Data) << value.Name;
    }
  }
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 60);
  EXPECT_EQ(state.Language, 1);
  EXPECT_EQ(ScoreNameBytes(state.TopScores4[0]), "Ji\xF8\xED");  // Jiří in Windows-1250
  EXPECT_EQ(state.TopScores5[0].Seconds, 1301);
}

constexpr std::array<std::uint8_t, 5> kWrittenBlob{0, 1, 0xfe, 0xff, 0x80};

TEST_F(RegistryRoundTrip, WriteForExport) {
  RemoveProgramKey();
  WriteConfigSettings({3, 1, true, 0});
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, false));
  registry.WriteBinaryData("Score4", kWrittenBlob.data(), static_cast<int>(kWrittenBlob.size()));
}

TEST_F(RegistryRoundTrip, CountInRewrites) { CountInRewrites(kProgramRounds); }

TEST_F(RegistryRoundTrip, CountedByTwoPrograms) { EXPECT_EQ(StoredCounter(), 2 * kProgramRounds); }

TEST_F(RegistryRoundTrip, ExportReadsBackThroughTheTextReader) {
  const std::string exported = ReadFile(file_);
  ASSERT_EQ(exported.substr(0, 2), "\xFF\xFE") << "regedit exports UTF-16LE";
  const RegistryDocument read = ParseRegistryText(exported);
  EXPECT_FALSE(read.Damaged);
  const std::string key = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";
  const std::pair<const char*, std::uint8_t> dwords[] = {{"Speed", 3}, {"Number", 1}, {"Sound", 1}, {"Language", 0}};
  for (const auto& [name, number] : dwords) {
    const RegistryValue* value = read.FindValue(key, name);
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(value->Type, REG_DWORD) << name;
    EXPECT_EQ(value->Data, (std::vector<std::uint8_t>{number, 0, 0, 0})) << name;
  }
  const RegistryValue* blob = read.FindValue(key, "Score4");
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->Type, REG_BINARY);
  EXPECT_EQ(blob->Data, std::vector<std::uint8_t>(kWrittenBlob.begin(), kWrittenBlob.end()));
}

}  // namespace
