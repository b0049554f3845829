// Top scores: ranking and insertion, loading damaged values, saving, clearing, and the
// time and name formats.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TempStore.h"
#include "platform/Registry.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace {

ScoreEntry Result(int level, int seconds, const char* name = "") {
  ScoreEntry entry;
  entry.Level = level;
  entry.Seconds = seconds;
  entry.NameLength = static_cast<std::uint8_t>(std::strlen(name));
  std::memcpy(entry.Name, name, entry.NameLength);
  return entry;
}

TopScoreTable Table(std::initializer_list<ScoreEntry> rows) {
  TopScoreTable table{};
  std::size_t i = 0;
  for (const ScoreEntry& row : rows) table[i++] = row;
  return table;
}

std::vector<std::string> Names(const TopScoreTable& table) {
  std::vector<std::string> names;
  for (const ScoreEntry& row : table) names.push_back(ScoreNameBytes(row));
  return names;
}

TEST(TopScores, RankingTable) {
  const TopScoreTable fullOfLevel3 = Table({Result(3, 500), Result(3, 400), Result(3, 300),
                                            Result(3, 200), Result(3, 100)});
  struct Case {
    TopScoreTable table;
    ScoreEntry result;
    bool enters;
  };
  const Case cases[] = {
      {TopScoreTable{}, Result(1, 0), true},  // first result ever beats the empty rows
      {TopScoreTable{}, Result(0, 0), false},
      {fullOfLevel3, Result(3, 101), true},
      {fullOfLevel3, Result(3, 100), false},  // equal to row 5
      {fullOfLevel3, Result(3, 99), false},
      {fullOfLevel3, Result(4, 1), true},
      {fullOfLevel3, Result(2, 99999), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTopScore(c.table, c.result), c.enters) << c.result.Level << "/" << c.result.Seconds;
}

TEST(TopScores, InsertionKeepsOrderAndPutsEqualsBelow) {
  TopScoreTable table{};
  InsertTopScore(table, Result(1, 120, "first"));
  EXPECT_EQ(Names(table), (std::vector<std::string>{"first", "", "", "", ""}));

  table = Table({Result(5, 10, "a"), Result(4, 50, "b"), Result(4, 20, "c"), Result(2, 5, "d"),
                 Result(1, 1, "e")});
  InsertTopScore(table, Result(4, 50, "new"));  // equal to row 2: directly below it
  EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "b", "new", "c", "d"}));
  InsertTopScore(table, Result(9, 0, "top"));
  EXPECT_EQ(Names(table), (std::vector<std::string>{"top", "a", "b", "new", "c"}));
}

TEST(TopScores, FormatScoreTime) {
  const std::pair<int, const char*> cases[] = {
      {0, "00:00:00"},       {59, "00:00:59"},       {3725, "01:02:05"},
      {86399, "23:59:59"},   {86400, "24:00:00"},    {360000, "100:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatScoreTime(seconds), text);
}

TEST(TopScores, DamagedNameLengthNeverReadsPastTheRow) {
  ScoreEntry entry = Result(1, 1, "abc");
  entry.NameLength = 200;
  EXPECT_EQ(ScoreNameBytes(entry).size(), 20u);
}

TEST(TopScores, CzechNamesSurviveTheCodePage) {
  const std::string name = "Žluťoučký kůň ěščřá";
  const std::string bytes = Utf8ToCp1250(name);
  EXPECT_EQ(bytes.size(), 19u) << "one byte per character";
  EXPECT_EQ(Cp1250ToUtf8(bytes), name);
  EXPECT_EQ(Utf8ToCp1250("日本"), "??");
}

// Every byte of the upper half against the system's own converter: the same character,
// and back to the same byte; where the code page has no character, U+FFFD.
TEST(TopScores, CodePageUpperHalfMatchesIconv) {
  iconv_t converter = iconv_open("UTF-8", "CP1250");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP1250";
  int undefined = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof(out);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool defined = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    const std::string byte(1, static_cast<char>(b));
    if (!defined) {
      ++undefined;
      EXPECT_EQ(Cp1250ToUtf8(byte), "\xEF\xBF\xBD") << "byte 0x" << std::hex << b;
      continue;
    }
    const std::string expected(out, static_cast<std::size_t>(outPtr - out));
    EXPECT_EQ(Cp1250ToUtf8(byte), expected) << "byte 0x" << std::hex << b;
    EXPECT_EQ(Utf8ToCp1250(expected), byte) << "byte 0x" << std::hex << b;
  }
  iconv_close(converter);
  EXPECT_EQ(undefined, 5) << "0x81, 0x83, 0x88, 0x90 and 0x98 have no character";
}

using ScoreStoreTest = TempStoreTest;

std::string HexOf(const TopScoreTable& table, std::size_t bytes) {
  std::string hex;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(table.data());
  char item[4];
  for (std::size_t i = 0; i < bytes; ++i) {
    std::snprintf(item, sizeof item, "%02x", raw[i]);
    hex += (i ? "," : "") + std::string(item);
  }
  return hex;
}

TEST_F(ScoreStoreTest, LoadTakesEachValueUnderItsOwnGuard) {
  const TopScoreTable stored = Table({Result(7, 70, "x"), Result(6, 60, "y"), Result(5, 50, "z"),
                                      Result(4, 40, "w"), Result(3, 30, "v")});
  struct Case {
    std::string score4, score5;
    int rows4, rows5;  // leading rows expected filled
  };
  const std::string full = "hex:" + HexOf(stored, 160);
  const Case cases[] = {
      {full, full, 5, 5},
      {"hex:" + HexOf(stored, 96), "", 3, 0},  // 96 bytes: three rows; Score5 missing
      {"dword:00000001", full, 0, 5},          // wrong type: only Score4 is lost
      {"hex:" + HexOf(stored, 160) + ",00,00", full, 0, 5},  // longer than 160 bytes
      {full, "\"text\"", 5, 0},
  };
  for (const Case& c : cases) {
    std::string lines = "\"Score4\"=" + c.score4 + "\r\n";
    if (!c.score5.empty()) lines += "\"Score5\"=" + c.score5 + "\r\n";
    WriteKey(lines);
    PuzzleState state;
    ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
    ReadSaverSettings(state);
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(state.TopScores4[row].Level, row < c.rows4 ? 7 - row : 0) << c.score4 << " row " << row;
      EXPECT_EQ(state.TopScores5[row].Level, row < c.rows5 ? 7 - row : 0) << c.score5 << " row " << row;
    }
  }
}

TopScoreTable StoredTable(const char* name) {
  TRegistry registry;
  TopScoreTable table{};
  if (registry.OpenKey("Software\\Varnok Puzzle", false))
    registry.ReadBinaryData(name, table.data(), sizeof table);
  return table;
}

TEST_F(ScoreStoreTest, SaveCreatesTheKeyAndWritesOnlyTheTableThatGotAResult) {
  UnsavedScores unsaved;
  NoteNewTopScore(unsaved, 4, Result(2, 330, "Ann"));
  EXPECT_TRUE(SaveTopScores(unsaved));
  EXPECT_TRUE(unsaved.Empty()) << "stored results are forgotten";

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", false));
  TopScoreTable back4{};
  TopScoreTable back5{};
  EXPECT_EQ(registry.ReadBinaryData("Score4", back4.data(), 160), 160);
  EXPECT_EQ(registry.ReadBinaryData("Score5", back5.data(), 160), 0) << "no result, no write";
  EXPECT_EQ(Names(back4), (std::vector<std::string>{"Ann", "", "", "", ""}));
  EXPECT_EQ(back4[0].Seconds, 330);

  // Clearing removes both values and leaves the settings.
  registry.WriteInteger("Speed", 4);
  ClearTopScores();
  TRegistry after;
  ASSERT_TRUE(after.OpenKey("Software\\Varnok Puzzle", false));
  EXPECT_EQ(after.ReadBinaryData("Score4", back4.data(), 160), 0);
  EXPECT_EQ(after.ReadInteger("Speed"), 4);
}

// A run that read the tables at start and won nothing leaves the stored tables alone,
// whatever another run or the settings dialog did to them meanwhile.
TEST_F(ScoreStoreTest, ARunWithoutNewResultsNeverWritesItsOldTablesBack) {
  const TopScoreTable old = Table({Result(1, 10, "OLD")});
  WriteKey("\"Score4\"=hex:" + HexOf(old, 160) + "\r\n\"Score5\"=hex:" + HexOf(old, 160) + "\r\n");
  PuzzleState state;
  ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
  ReadSaverSettings(state);
  ASSERT_EQ(ScoreNameBytes(state.TopScores4[0]), "OLD");

  const TopScoreTable newer = Table({Result(2, 20, "NEW")});
  WriteKey("\"Score4\"=hex:" + HexOf(newer, 160) + "\r\n");  // and Score5 cleared
  const std::string stored = ReadFile(StoreFile());
  EXPECT_TRUE(SaveTopScores(state.Unsaved));  // the close
  EXPECT_EQ(ReadFile(StoreFile()), stored);
}

// A close leaves both tables in the store: a missing one is written empty, one that is
// there (even a damaged one) is left byte for byte, and a store that has both is not
// written at all.
TEST_F(ScoreStoreTest, TheCloseWritesOnlyTablesTheStoreLacks) {
  StoreMissingTables();  // a fresh store: no file, no key
  EXPECT_EQ(Names(StoredTable("Score4")), std::vector<std::string>(5));
  TRegistry fresh;
  ASSERT_TRUE(fresh.OpenKey("Software\\Varnok Puzzle", false));
  TopScoreTable table{};
  EXPECT_EQ(fresh.ReadBinaryData("Score4", table.data(), 160), 160);
  EXPECT_EQ(fresh.ReadBinaryData("Score5", table.data(), 160), 160);

  const TopScoreTable old = Table({Result(1, 10, "OLD")});
  WriteKey("\"Score4\"=hex:" + HexOf(old, 160) + "\r\n\"Score5\"=dword:00000001\r\n");
  StoreMissingTables();
  const std::string stored = ReadFile(StoreFile());
  EXPECT_EQ(Names(StoredTable("Score4"))[0], "OLD");
  EXPECT_NE(stored.find("\"Score5\"=dword:00000001"), std::string::npos) << stored;
  StoreMissingTables();
  EXPECT_EQ(ReadFile(StoreFile()), stored) << "both there: nothing written";

  // The key without tables, as the settings dialog's OK leaves it: the tables land in that
  // key and no other key is made.
  std::filesystem::remove(StoreFile());
  ASSERT_NO_THROW(WriteConfigSettings({1, 0, true, 0}));
  StoreMissingTables();
  const std::string written = ReadFile(StoreFile());
  EXPECT_EQ(Names(StoredTable("Score4")), std::vector<std::string>(5));
  EXPECT_EQ(Names(StoredTable("Score5")), std::vector<std::string>(5));
  EXPECT_EQ(written.find("Varnok Puzzle\\Software"), std::string::npos) << written;
  EXPECT_EQ(std::count(written.begin(), written.end(), '['), 1) << written;
}

// The close merges this run's results into what is stored at that moment.
TEST_F(ScoreStoreTest, NewResultsAreRankedIntoTheTableStoredAtThatMoment) {
  struct Case {
    const char* what;
    std::string storedScore4;  // value data, or empty for none
    std::vector<std::string> expected;
  };
  const TopScoreTable other = Table({Result(9, 9, "nine"), Result(5, 50, "five"),
                                     Result(3, 30, "three"), Result(2, 20, "two"),
                                     Result(1, 10, "one")});
  const Case cases[] = {
      {"another run's results", "hex:" + HexOf(other, 160), {"nine", "mine6", "five", "mine4", "three"}},
      {"cleared meanwhile", "", {"mine6", "mine4", "mine1", "", ""}},
      {"three rows stored", "hex:" + HexOf(other, 96), {"nine", "mine6", "five", "mine4", "three"}},
      {"damaged value", "dword:00000001", {"mine6", "mine4", "mine1", "", ""}},
      {"oversized value", "hex:" + HexOf(other, 160) + ",00", {"mine6", "mine4", "mine1", "", ""}},
  };
  for (const Case& c : cases) {
    PuzzleState state;
    NoteNewTopScore(state.Unsaved, 4, Result(4, 40, "mine4"));
    NoteNewTopScore(state.Unsaved, 4, Result(1, 5, "mine1"));
    NoteNewTopScore(state.Unsaved, 4, Result(6, 60, "mine6"));
    WriteKey(c.storedScore4.empty() ? "" : "\"Score4\"=" + c.storedScore4 + "\r\n");
    EXPECT_TRUE(SaveTopScores(state.Unsaved)) << c.what;
    EXPECT_EQ(Names(StoredTable("Score4")), c.expected) << c.what;
    EXPECT_EQ(ReadFile(StoreFile()).find("Score5"), std::string::npos) << c.what;
  }
}

TEST(TopScores, OnlyTheBestFiveUnsavedResultsAreKept) {
  UnsavedScores unsaved;
  for (int level : {3, 1, 4, 1, 5, 9, 2, 6}) NoteNewTopScore(unsaved, 5, Result(level, level));
  NoteNewTopScore(unsaved, 5, Result(4, 4, "equal"));  // below the equal result
  std::vector<int> levels;
  for (const ScoreEntry& row : unsaved.Board5) levels.push_back(row.Level);
  EXPECT_EQ(levels, (std::vector<int>{9, 6, 5, 4, 4}));
  EXPECT_EQ(ScoreNameBytes(unsaved.Board5[4]), "equal");
  EXPECT_TRUE(unsaved.Board4.empty());
}

// Two savers at once, each storing its results as it wins them: the stored table ends
// as the best five of both, whichever wrote last.
TEST_F(ScoreStoreTest, TwoRunsStoringAtOnceKeepTheBestOfBoth) {
  WriteKey("");
  constexpr int kWins = 20;
  pid_t children[2];
  for (int run = 0; run < 2; ++run) {
    children[run] = fork();
    ASSERT_GE(children[run], 0);
    if (children[run] == 0) {
      PuzzleState state;
      ReadSaverSettings(state);
      bool ok = true;
      for (int win = 0; win < kWins; ++win) {
        const int level = 2 * win + run + 1;  // the first run odd levels, the second even
        NoteNewTopScore(state.Unsaved, 5, Result(level, level, run == 0 ? "odd" : "even"));
        ok = SaveTopScores(state.Unsaved) && ok;
      }
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const TopScoreTable stored = StoredTable("Score5");
  std::vector<int> levels;
  for (const ScoreEntry& row : stored) levels.push_back(row.Level);
  EXPECT_EQ(levels, (std::vector<int>{40, 39, 38, 37, 36}));
}

TEST_F(ScoreStoreTest, ClearWithoutAKeyCreatesNothing) {
  ClearTopScores();
  EXPECT_FALSE(std::filesystem::exists(StoreFile()));
}

}  // namespace
