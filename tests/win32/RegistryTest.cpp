// TRegistry on the Windows registry (Wine's): reads of the system's values, the top-score
// tables' read-modify-write, and the round trip through regedit. The rules every store
// keeps are in unit/RegistryRulesTest.cpp, the settings readers on it in
// unit/SettingsTest.cpp.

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
#include "WrittenStore.h"
#include "platform/Registry.h"
#include "settings/Settings.h"

namespace {

using Win32RegistryTest = WineRegistryTest;

// A read asks the system each time: a value another object deleted is gone, though
// this object wrote it.
TEST_F(Win32RegistryTest, ReadsSeeTheSystemsValueNotACopy) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kProgramKey, true));
  registry.WriteBool("Sound", true);
  TRegistry other;
  ASSERT_TRUE(other.OpenKey(kProgramKey, false));
  EXPECT_TRUE(other.DeleteValue("Sound"));
  EXPECT_THROW(registry.ReadBool("Sound"), ERegistryException);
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
  ExpectTheSaverReadsTheWrittenStore();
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
