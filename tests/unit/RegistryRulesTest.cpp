// The registry store's rules, the same on every platform: which operations raise and
// which stay quiet, the path rules, writes that read back, and a rewrite that sees the
// value stored at that moment. Built into the Linux unit tests (the per-user file) and
// into the Windows tests (the system registry, Wine's under test).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "StoreTest.h"
#include "platform/Registry.h"

namespace {

using RegistryRulesTest = StoreTest;

constexpr const char* kKey = "Software\\Varnok Puzzle";

TEST_F(RegistryRulesTest, MissingKeyOpensOnlyWhenCreating) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(kKey, false));
  EXPECT_TRUE(registry.CurrentPath().empty());
  EXPECT_TRUE(registry.OpenKey(kKey, true));
  EXPECT_EQ(registry.CurrentPath(), "HKEY_CURRENT_USER\\Software\\Varnok Puzzle");
  // A second object finds the key while the first still has it open, so the creation went to the
  // store and not just into the object that made it.
  TRegistry again;
  EXPECT_TRUE(again.OpenKey(kKey, false)) << "the created key stays";
}

TEST_F(RegistryRulesTest, BothPathSpellingsReachTheSameKey) {
  WriteKey("\"Speed\"=dword:00000004\r\n");
  // The last spelling differs only in case, and the value is asked for as "speed" though stored as
  // "Speed": keys and value names both match without regard to case.
  for (const char* path : {"Software\\Varnok Puzzle", "\\Software\\Varnok Puzzle", "software\\VARNOK PUZZLE"}) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(path, false)) << path;
    EXPECT_EQ(registry.ReadInteger("speed"), 4) << path;
  }
  // Relative to the open key, and from the root again with a leading backslash.
  TRegistry registry;
  // Without a leading backslash a path continues from the open key, so two single steps end where
  // the full path does.
  ASSERT_TRUE(registry.OpenKey("Software", false));
  ASSERT_TRUE(registry.OpenKey("Varnok Puzzle", false));
  EXPECT_EQ(registry.ReadInteger("Speed"), 4);
  // This would mean Software\Varnok Puzzle\Software\Varnok Puzzle, which does not exist, and false
  // forbids creating it.
  EXPECT_FALSE(registry.OpenKey("Software\\Varnok Puzzle", false)) << "relative to the open key";
  EXPECT_EQ(registry.ReadInteger("Speed"), 4) << "a failed open keeps the key that was open";
  EXPECT_TRUE(registry.OpenKey("\\Software\\Varnok Puzzle", false));
  EXPECT_EQ(registry.ReadInteger("Speed"), 4);
}

TEST_F(RegistryRulesTest, ReadsRaiseOrStayQuietAsTheirRulesSay) {
  // One value for each way a read can go wrong. "Long" has the dword type, 4, but five bytes of
  // data, so there only the length is at fault.
  WriteKey(
      "\"Dword\"=dword:fffffffd\r\n"
      "\"Text\"=\"7\"\r\n"
      "\"Blob\"=hex:01,02,03\r\n"
      "\"Long\"=hex(4):01,00,00,00,00\r\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  // The 32 bits are read as signed: 0xfffffffd is 4294967293, less 4294967296 gives -3. As a bool
  // any such non-zero number is true, not just 1.
  EXPECT_EQ(registry.ReadInteger("Dword"), -3);
  EXPECT_TRUE(registry.ReadBool("Dword"));
  for (const char* name : {"Missing", "Text", "Blob", "Long"}) {
    EXPECT_THROW(registry.ReadInteger(name), ERegistryException) << name;
    EXPECT_THROW(registry.ReadBool(name), ERegistryException) << name;
  }

  // Filled with nines so that a byte the read did not touch can be told from one it wrote.
  std::array<std::uint8_t, 4> buffer{9, 9, 9, 9};
  EXPECT_EQ(registry.ReadBinaryData("Missing", buffer.data(), 4), 0);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{9, 9, 9, 9})) << "a missing value leaves the buffer";
  // The result is the stored size, not the buffer's: three bytes are copied and the fourth keeps
  // its 9.
  EXPECT_EQ(registry.ReadBinaryData("Blob", buffer.data(), 4), 3);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{1, 2, 3, 9}));
  // Three bytes do not fit in two, and the read raises instead of cutting the data short. A caller
  // must therefore be ready for both 0 (missing) and an exception (present but unusable).
  EXPECT_THROW(registry.ReadBinaryData("Blob", buffer.data(), 2), ERegistryException) << "oversized";
  // The four bytes of a dword would fit, so it is the type alone that raises here.
  EXPECT_THROW(registry.ReadBinaryData("Dword", buffer.data(), 4), ERegistryException) << "wrong type";
  EXPECT_THROW(registry.ReadBinaryData("Text", buffer.data(), 4), ERegistryException) << "wrong type";
}

TEST_F(RegistryRulesTest, NoOpenKeyRaisesOnReadAndWriteButNotOnBinaryReadOrDelete) {
  TRegistry registry;
  std::uint8_t byte = 5;
  EXPECT_THROW(registry.ReadInteger("Speed"), ERegistryException);
  EXPECT_THROW(registry.WriteInteger("Speed", 1), ERegistryException);
  EXPECT_THROW(registry.WriteBinaryData("Score4", &byte, 1), ERegistryException);
  EXPECT_THROW(registry.WriteIntegers({{"Speed", 1}, {"Number", 0}}), ERegistryException);
  EXPECT_THROW(registry.RewriteBinaryData("Score4", [](const RegistryValue*) { return std::vector<std::uint8_t>{}; }),
               ERegistryException);
  // These two answer as they do for a value that is not there, so callers need no check that a key
  // is open.
  EXPECT_EQ(registry.ReadBinaryData("Score4", &byte, 1), 0);
  EXPECT_FALSE(registry.DeleteValue("Score4"));
}

TEST_F(RegistryRulesTest, WritesReadBackAndDeleteOnce) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, true));
  registry.WriteInteger("Speed", -2);
  registry.WriteBool("Sound", true);
  registry.WriteIntegers({{"Number", 1}, {"Language", -1}});
  // 160 bytes is the size of a whole score table. Each byte holds its own index, so a lost or
  // swapped one would show in the comparison.
  std::vector<std::uint8_t> blob(160);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i);
  registry.WriteBinaryData("Score4", blob.data(), static_cast<int>(blob.size()));

  // Read through a separate object while the writer is still open: the writes must have reached
  // the store by the time each call returned.
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  EXPECT_EQ(reader.ReadInteger("Speed"), -2);
  EXPECT_TRUE(reader.ReadBool("Sound"));
  EXPECT_EQ(reader.ReadInteger("Number"), 1);
  EXPECT_EQ(reader.ReadInteger("Language"), -1);
  std::vector<std::uint8_t> back(160);
  EXPECT_EQ(reader.ReadBinaryData("Score4", back.data(), 160), 160);
  EXPECT_EQ(back, blob);
  EXPECT_TRUE(reader.DeleteValue("Sound"));
  EXPECT_FALSE(reader.DeleteValue("Sound"));
}

TEST_F(RegistryRulesTest, RewriteSeesTheStoredValueOfTheMoment) {
  WriteKey("\"Score5\"=hex:01,02\r\n\"Speed\"=dword:00000001\r\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  std::vector<std::string> seen;
  // Notes what the rewrite hands over as "type:size", or "none" for the null pointer that stands
  // for a missing value. Whatever it saw, it returns the same three bytes as the new data.
  const auto record = [&](const RegistryValue* stored) {
    seen.push_back(stored == nullptr ? "none"
                                     : std::to_string(stored->Type) + ":" + std::to_string(stored->Data.size()));
    return std::vector<std::uint8_t>{7, 7, 7};
  };
  TRegistry other;  // another program changes the value after the open
  ASSERT_TRUE(other.OpenKey(kKey, false));
  const std::uint8_t changed[4] = {1, 2, 3, 4};
  other.WriteBinaryData("Score5", changed, 4);
  // Score5 had two bytes when this object opened the key and has four now. The "3:4" expected
  // below (binary, four bytes) proves that the rewrite reads the store afresh; "4:4" is the dword
  // Speed, and Score4 does not exist yet.
  registry.RewriteBinaryData("Score5", record);
  registry.RewriteBinaryData("Speed", record);
  registry.RewriteBinaryData("Score4", record);
  EXPECT_EQ(seen, (std::vector<std::string>{"3:4", "4:4", "none"}));
  std::array<std::uint8_t, 3> back{};
  // Had Speed kept its dword type, this read would raise; the rewrite replaces the type along with
  // the data.
  EXPECT_EQ(registry.ReadBinaryData("Speed", back.data(), 3), 3) << "rewritten as binary";
}

}  // namespace
