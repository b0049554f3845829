// The top-score tables read from the store, the way the saver reads them at start: the
// settings reader on a store file made from the input (see StoreInput.h). Each table must
// hold exactly the bytes of its value when that is binary and fits, with empty rows after
// them, and be empty otherwise; the settings stay in range; names never exceed 20 bytes;
// inserting a result keeps the table ordered.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "StoreInput.h"
#include "engine/PuzzleState.h"
#include "platform/RegistryDocument.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

using store_input::kKey;

namespace {

// What the loader must make of a value: its bytes when it is binary and fits the table,
// then empty rows; all empty otherwise. Each value stands on its own.
TopScoreTable ExpectedTable(const RegistryDocument& stored, const char* name) {
  TopScoreTable table{};
  if (!stored.HasKey(kKey)) return table;
  const RegistryValue* value = stored.FindValue(kKey, name);
  if (value && value->Type == REG_BINARY && value->Data.size() <= sizeof table &&
      !value->Data.empty())
    std::memcpy(table.data(), value->Data.data(), value->Data.size());
  return table;
}

bool SameBytes(const TopScoreTable& a, const TopScoreTable& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool RanksAbove(const ScoreEntry& a, const ScoreEntry& b) {
  return a.Level > b.Level || (a.Level == b.Level && a.Seconds > b.Seconds);
}

void CheckRows(const TopScoreTable& table) {
  for (const ScoreEntry& row : table) {
    const std::string name = ScoreNameBytes(row);
    FUZZ_CHECK(name.size() <= static_cast<std::size_t>(kScoreNameMax));
    FUZZ_CHECK(name.size() == std::min<std::size_t>(row.NameLength, kScoreNameMax));
    FUZZ_CHECK(std::memcmp(name.data(), row.Name, name.size()) == 0);
    // Every byte with a character comes back from UTF-8; the others become '?'.
    const std::string back = Utf8ToCp1250(Cp1250ToUtf8(name));
    FUZZ_CHECK(back.size() == name.size());
    for (std::size_t i = 0; i < name.size(); ++i) FUZZ_CHECK(back[i] == name[i] || back[i] == '?');
    FUZZ_CHECK(!FormatScoreTime(row.Seconds).empty());
  }
}

void CheckInsert(TopScoreTable table, const ScoreEntry& result) {
  const bool wasTop = IsTopScore(table, result);
  const bool beatsLast = RanksAbove(result, table.back());
  std::vector<ScoreEntry> expected(table.begin(), table.end() - 1);
  expected.push_back(result);
  InsertTopScore(table, result);
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    FUZZ_CHECK(!RanksAbove(table[i + 1], table[i]));
  // The rows are the first four and the result, each exactly once.
  for (const ScoreEntry& row : table) {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const ScoreEntry& e) {
      return std::memcmp(&e, &row, sizeof e) == 0;
    });
    FUZZ_CHECK(it != expected.end());
    expected.erase(it);
  }
  if (beatsLast) FUZZ_CHECK(wasTop);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  store_input::StoreFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PuzzleState state;
  const RegistryDocument stored = ParseRegistryText(store_input::ReadAtStartFromInput(data, size, state));
  FUZZ_CHECK(state.BoardSize == 4 || state.BoardSize == 5);
  FUZZ_CHECK(state.Language == 0 || state.Language == 1);
  const int delays[] = {1000, 500, 100, 80, 60, 40};
  FUZZ_CHECK(std::find(std::begin(delays), std::end(delays), state.StepDelay) != std::end(delays));
  FUZZ_CHECK(SameBytes(state.TopScores4, ExpectedTable(stored, "Score4")));
  FUZZ_CHECK(SameBytes(state.TopScores5, ExpectedTable(stored, "Score5")));
  CheckRows(state.TopScores4);
  CheckRows(state.TopScores5);

  ScoreEntry result{};
  if (size >= 8) std::memcpy(&result, data + size - 8, 8);
  result.NameLength = 3;
  std::memcpy(result.Name, "Eva", 3);
  CheckInsert(state.TopScores4, result);
  return 0;
}
