// The registry store in its per-user file: the file it makes, the file format, damaged
// files and two writers at once. The rules every store keeps are in RegistryRulesTest.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempStore.h"
#include "platform/Registry.h"

namespace {

using RegistryTest = TempStoreTest;

// The key made by the first open that may create it: a store file of the user's alone,
// in a folder of the user's alone; an open for reading makes none.
TEST_F(RegistryTest, CreatingTheKeyMakesAStoreForTheUserAlone) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("Software\\Varnok Puzzle", false));
  EXPECT_FALSE(std::filesystem::exists(StoreFile())) << "opening for reading creates nothing";
  EXPECT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", true));
  // The whole file is compared, so the CRLF line ends and the blank lines after the header and
  // after the key are part of what is promised. A key without values still gets its section.
  EXPECT_EQ(ReadFile(StoreFile()), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n\r\n");

  // The mask 0777 drops the file type bits and leaves the permissions: read and write for the
  // owner, nothing for group and others. The folder also needs the owner's search bit, hence 0700
  // there.
  struct stat info {};
  ASSERT_EQ(stat(StoreFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(StoreFile().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, WritesUseTheExportFormat) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", true));
    registry.WriteInteger("Speed", 2);
    registry.WriteBool("Sound", true);
    // Forty bytes are more than one line takes: the first holds 21 (00 to 14) and ends in a
    // backslash, the second is indented by two spaces and holds the other 19 (15 to 27).
    std::vector<std::uint8_t> blob(40);
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i);
    registry.WriteBinaryData("Score4", blob.data(), static_cast<int>(blob.size()));
    EXPECT_TRUE(registry.DeleteValue("Sound"));
    EXPECT_FALSE(registry.DeleteValue("Sound"));
  }
  // Values stand in the order they were first written, and the deleted Sound leaves no trace.
  EXPECT_EQ(ReadFile(StoreFile()),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
            "\"Speed\"=dword:00000002\r\n"
            "\"Score4\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
            "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n"
            "\r\n");
}

// Works on text alone, with no store file. The sample has the unnamed default value, escaped
// quotes and backslashes in both a name and its data, a typed hex value and a dword, so formatting
// must restore each spelling exactly.
TEST(RegistryText, RoundTripsEveryKindOfValue) {
  const std::string text =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
      "@=\"default\"\r\n"
      "\"Quote \\\"and\\\\ slash\"=\"C:\\\\path \\\"x\\\"\"\r\n"
      "\"Multi\"=hex(7):61,00,62,00,00\r\n"
      "\"Dword\"=dword:0000000a\r\n"
      "\r\n";
  const RegistryDocument document = ParseRegistryText(text);
  EXPECT_FALSE(document.Damaged);
  EXPECT_EQ(FormatRegistryText(document), text);
  // The lookup takes the name as it really is, without the escapes of the file.
  const RegistryValue* quoted = document.FindValue("HKEY_CURRENT_USER\\Software\\Varnok Puzzle",
                                                   "Quote \"and\\ slash");
  ASSERT_NE(quoted, nullptr);
  // String data is kept with its closing zero byte: eleven characters and the zero make 12. The
  // length is given because a plain C string would end before that zero.
  EXPECT_EQ(std::string(quoted->Data.begin(), quoted->Data.end()), std::string("C:\\path \"x\"\0", 12));
}

// UTF-16LE with a byte-order mark, as Windows' regedit writes.
std::string Utf16Le(const std::string& ascii, bool byteOrderMark = true) {
  // Pass false for a piece that is appended to earlier text, since the mark belongs only at the
  // very start.
  std::string out = byteOrderMark ? "\xFF\xFE" : "";
  // Each character becomes its own byte and a zero, so "A" is 41 00. This holds for ASCII only;
  // other characters have to be added as ready-made bytes.
  for (char ch : ascii) out += std::string{ch, '\0'};
  return out;
}

// Files people bring from elsewhere read by the same rules as our own.
TEST(RegistryText, ReadsWindowsExportsUtf8AndEveryLineEnd) {
  // Starts with the end of a blank line because a header line goes in front. Score4 runs over two
  // lines, so the continuation is tried with every line end as well.
  const std::string body =
      "\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n\"Speed\"=dword:00000003\r\n"
      "\"Score4\"=hex:01,02,\\\r\n  03\r\n\r\n";
  const std::string unicode = "Windows Registry Editor Version 5.00\r\n" + body;
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contained the searched
    // text could not loop for ever.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    bool damaged;
  };
  // Of the two damaged cases, one has an odd number of bytes and the other ends in 00 D8, the
  // first half of a surrogate pair with no second. Both faults come after the last entry, so Speed
  // and Score4 must still be found.
  const Case cases[] = {
      {"regedit 5.00, UTF-16LE", Utf16Le(unicode), false},
      {"5.00, UTF-8 with BOM", "\xEF\xBB\xBF" + unicode, false},
      {"5.00, UTF-8", unicode, false},
      {"REGEDIT4, CR only", replaced("REGEDIT4\r\n" + body, "\r\n", "\r"), false},
      {"REGEDIT4, LF only", replaced("REGEDIT4\r\n" + body, "\r\n", "\n"), false},
      {"UTF-16LE cut in a character", Utf16Le(unicode) + "x", true},
      {"UTF-16LE, unpaired surrogate", Utf16Le(unicode) + std::string("\x00\xD8", 2), true},
      {"UTF-16LE, REGEDIT4 header", Utf16Le("REGEDIT4\r\n" + body), false},
  };
  for (const Case& c : cases) {
    const RegistryDocument document = ParseRegistryText(c.text);
    EXPECT_EQ(document.Damaged, c.damaged) << c.what;
    const RegistryValue* speed = document.FindValue("HKEY_CURRENT_USER\\Software\\Varnok Puzzle", "Speed");
    ASSERT_NE(speed, nullptr) << c.what;
    // A dword is held as four bytes, lowest first, so 3 is 3, 0, 0, 0.
    EXPECT_EQ(speed->Data, (std::vector<std::uint8_t>{3, 0, 0, 0})) << c.what;
    const RegistryValue* score = document.FindValue("HKEY_CURRENT_USER\\Software\\Varnok Puzzle", "Score4");
    ASSERT_NE(score, nullptr) << c.what;
    EXPECT_EQ(score->Data, (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
    // Finding the header at position 0 means the text begins with it: a 5.00 export is also
    // written back in the older format.
    EXPECT_EQ(FormatRegistryText(document).rfind("REGEDIT4\r\n", 0), 0u) << "written as REGEDIT4";
  }
  // Non-ASCII text of a Unicode export comes through as UTF-8.
  const RegistryDocument named = ParseRegistryText(
      Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n\"N\"=\"") +
      "\x7E\x01" /* ž */ + std::string("\x3D\xD8\x00\xDE", 4) /* U+1F600 */ + Utf16Le("\"\r\n", false));
  const RegistryValue* name = named.FindValue("HKEY_CURRENT_USER\\X", "N");
  ASSERT_NE(name, nullptr);
  // 7E 01 is U+017E, in UTF-8 C5 BE. The pair D83D DE00 joins to U+1F600, F0 9F 98 80. With the
  // closing zero that makes 7 bytes.
  EXPECT_EQ(std::string(name->Data.begin(), name->Data.end()), std::string("\xC5\xBE\xF0\x9F\x98\x80\0", 7));
}

// Comments a person wrote stay where they were, each with the line below it.
TEST_F(RegistryTest, CommentsSurviveARewrite) {
  const std::string text =
      "REGEDIT4\r\n"
      "\r\n"
      "; my saver settings, kept in git\r\n"
      "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
      ";slow on the laptop\r\n"
      ";  (two lines)\r\n"
      "\"Speed\"=dword:00000001\r\n"
      "\"Sound\"=dword:00000000\r\n"
      "; the end\r\n"
      "\r\n";
  WriteStore(text);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", false));
    // One value that exists and one that does not: the first must change in place under its
    // comment, the second must find a place of its own.
    registry.WriteInteger("Speed", 4);
    registry.WriteInteger("Language", 1);
  }
  // Language goes after the last value but before "; the end", which has no entry below it and so
  // stays at the end of the file.
  EXPECT_EQ(ReadFile(StoreFile()),
            "REGEDIT4\r\n"
            "\r\n"
            "; my saver settings, kept in git\r\n"
            "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
            ";slow on the laptop\r\n"
            ";  (two lines)\r\n"
            "\"Speed\"=dword:00000004\r\n"
            "\"Sound\"=dword:00000000\r\n"
            "\"Language\"=dword:00000001\r\n"
            "\r\n"
            "; the end\r\n"
            "\r\n");
  EXPECT_FALSE(std::filesystem::exists(StoreFile().string() + ".bad")) << "comments are no damage";
}

TEST_F(RegistryTest, DamagedFileKeepsItsGoodEntriesAndIsKeptAside) {
  // Even the header is unknown here, and still every well-formed line counts: damage costs only
  // the entry it is in.
  const std::string damaged =
      "REGEDIT5\n"
      "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\n"
      "\"Speed\"=dword:00000003\n"
      "\"Number\"=dword:123\n"          // not 8 hex digits
      "\"Score4\"=hex:01,zz,03\n"        // bad hex
      "garbage line\n"
      "\"Sound\"=dword:00000000\n";
  WriteStore(damaged);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", false));
    EXPECT_EQ(registry.ReadInteger("Speed"), 3);
    EXPECT_FALSE(registry.ReadBool("Sound"));
    // A bad entry reads as a missing one. Number raises, and Score4 gives 0 rather than the two
    // bytes that were readable.
    EXPECT_THROW(registry.ReadInteger("Number"), ERegistryException);
    std::uint8_t buffer[8];
    EXPECT_EQ(registry.ReadBinaryData("Score4", buffer, 8), 0);
    EXPECT_EQ(ReadFile(StoreFile()), damaged) << "reading never rewrites";
    // The first write is what sets the damaged text aside and puts a well-formed file in its
    // place.
    registry.WriteInteger("Language", 1);
  }
  const std::filesystem::path kept = StoreFile().string() + ".bad";
  EXPECT_EQ(ReadFile(kept), damaged);
  const RegistryDocument rewritten = ParseRegistryText(ReadFile(StoreFile()));
  // No damage on the second parse means that the unreadable lines were not carried over; they live
  // on only in the copy.
  EXPECT_FALSE(rewritten.Damaged);
  const std::string key = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";
  EXPECT_NE(rewritten.FindValue(key, "Speed"), nullptr);
  EXPECT_NE(rewritten.FindValue(key, "Sound"), nullptr);
  EXPECT_NE(rewritten.FindValue(key, "Language"), nullptr);

  // A second damage later is kept too, without replacing the first copy.
  WriteStore("not a registry file\n");
  TRegistry registry;
  // This text has no key in it, so the open has to be allowed to create one.
  registry.OpenKey("Software\\Varnok Puzzle", true);
  registry.WriteInteger("Speed", 1);
  EXPECT_EQ(ReadFile(kept), damaged);
  EXPECT_EQ(ReadFile(StoreFile().string() + ".bad.2"), "not a registry file\n");
}

TEST_F(RegistryTest, TwoWritersKeepEachOthersValues) {
  {
    // Creates the key first, so that the later opens can all pass false and must find it.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", true));
  }
  // Two store objects with the key open: each write changes only its own value.
  TRegistry first;
  TRegistry second;
  ASSERT_TRUE(first.OpenKey("Software\\Varnok Puzzle", false));
  ASSERT_TRUE(second.OpenKey("Software\\Varnok Puzzle", false));
  // Each object opened the key before the other's write. A writer that put back the contents it
  // saw at the open would lose Speed at the second write or Language at the third.
  first.WriteInteger("Speed", 5);
  second.WriteInteger("Language", 1);
  first.WriteInteger("Sound", 0);

  // Two processes writing many values at the same moment.
  constexpr int kWrites = 30;
  // The child opens a store object of its own and leaves through _exit, so that it does not run
  // the parent's test cleanup a second time.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TRegistry registry;
    bool ok = registry.OpenKey("Software\\Varnok Puzzle", false);
    // Every write has its own name, so one that was overwritten by the other process shows up
    // later as a missing value.
    for (int i = 0; ok && i < kWrites; ++i) registry.WriteInteger("Child" + std::to_string(i), i);
    _exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kWrites; ++i) first.WriteInteger("Parent" + std::to_string(i), i);
  int status = 0;
  // The child must have ended before the check below, or its last values might not be written yet.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey("Software\\Varnok Puzzle", false));
  EXPECT_EQ(reader.ReadInteger("Speed"), 5);
  EXPECT_EQ(reader.ReadInteger("Language"), 1);
  EXPECT_EQ(reader.ReadInteger("Sound"), 0);
  for (int i = 0; i < kWrites; ++i) {
    // ReadInteger raises on a missing value, so a single lost write among the sixty fails the
    // test.
    EXPECT_EQ(reader.ReadInteger("Child" + std::to_string(i)), i);
    EXPECT_EQ(reader.ReadInteger("Parent" + std::to_string(i)), i);
  }
}

TEST_F(RegistryTest, UnwritableStoreCountsAsMissingAndWritesRaise) {
  // A good store exists at the usual place, so the failures below come from the changed folder and
  // not from an empty start.
  WriteKey("\"Speed\"=dword:00000001\r\n");
  // A plain file where the folder should be makes the store unusable even for root.
  const std::filesystem::path blocked = root_ / "blocked";
  // Permission bits would not stop root, but nobody can make a folder beneath a plain file.
  std::ofstream(blocked) << "x";
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("Software\\Varnok Puzzle", false));
  // Even an open that may create only answers false. The failure turns into an exception at the
  // write, which then has no open key.
  EXPECT_FALSE(registry.OpenKey("Software\\Varnok Puzzle", true));
  EXPECT_THROW(registry.WriteInteger("Speed", 1), ERegistryException);
}

}  // namespace
