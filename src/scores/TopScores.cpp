/*
 * Ranks results in two top-score tables and moves the tables to and from the registry. A higher
 * Level ranks first and, within a level, more Seconds. Callers test a result with IsTopScore
 * before InsertTopScore places it, and the change stays in memory until SaveTopScores writes both
 * tables.
 */
#include "scores/TopScores.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kScoresKey = "Software\\Varnok Puzzle";

void ReadTable(TRegistry& registry, const char* name, TopScoreTable& table) {
  try {
    registry.ReadBinaryData(name, table.data(), static_cast<int>(sizeof(TopScoreTable)));
  } catch (const ERegistryException&) {
    // A damaged value is not taken; the table stays empty for this run.
  }
}

std::string TwoDigitField(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", static_cast<int>(value));
  // The width of 2 pads with a space: 7 prints as " 7" and becomes "07", while 100 keeps its three
  // digits.
  if (text[0] == ' ') text[0] = '0';
  return text;
}

}  // namespace

void ResetScoreTables(ScoreEntry& current, TopScoreTable& scores4, TopScoreTable& scores5) {
  current = ScoreEntry{};
  scores4.fill(current);
  scores5.fill(current);
}

void LoadTopScores(TRegistry& registry, TopScoreTable& scores4, TopScoreTable& scores5) {
  ReadTable(registry, "Score4", scores4);
  ReadTable(registry, "Score5", scores5);
}

void SaveTopScores(const TopScoreTable& scores4, const TopScoreTable& scores5) {
  try {
    TRegistry registry;
    if (!registry.OpenKey(kScoresKey, true)) return;
    // The array is stored as its memory image, so changing ScoreEntry's layout also changes the
    // stored format.
    registry.WriteBinaryData("Score4", scores4.data(), static_cast<int>(sizeof(TopScoreTable)));
    registry.WriteBinaryData("Score5", scores5.data(), static_cast<int>(sizeof(TopScoreTable)));
  } catch (const ERegistryException&) {
    // Scores that cannot be stored are lost for this run only; nothing is shown.
  }
}

void ClearTopScores() {
  TRegistry registry;
  if (!registry.OpenKey(kScoresKey, false)) return;
  registry.DeleteValue("Score4");
  registry.DeleteValue("Score5");
}

// A result equal to a row in both Level and Seconds does not beat that row.
bool IsTopScore(const TopScoreTable& table, const ScoreEntry& result) {
  return std::any_of(table.begin(), table.end(), [&](const ScoreEntry& row) {
    return row.Level < result.Level || (row.Level == result.Level && row.Seconds < result.Seconds);
  });
}

// Overwrites the last row unconditionally, so the table must be sorted and IsTopScore must hold,
// or a better row is lost. Bubble passes then lift the result; the strict comparisons never swap
// equal rows, which lets the loop end.
void InsertTopScore(TopScoreTable& table, const ScoreEntry& result) {
  table.back() = result;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
      ScoreEntry& upper = table[i];
      ScoreEntry& lower = table[i + 1];
      if (upper.Level < lower.Level) {
        std::swap(upper, lower);
        exchanged = true;
      }
      if (upper.Level == lower.Level && upper.Seconds < lower.Seconds) {
        std::swap(upper, lower);
        exchanged = true;
      }
    }
  }
}

std::string FormatScoreTime(std::int32_t seconds) {
  // 3725 seconds give 1, 2 and 5, hence "01:02:05".
  return TwoDigitField(seconds / 3600) + ":" + TwoDigitField((seconds % 3600) / 60) + ":" +
         TwoDigitField(seconds % 60);
}

std::string ScoreNameBytes(const ScoreEntry& entry) {
  return std::string(entry.Name, std::min<std::size_t>(entry.NameLength, kScoreNameMax));
}
