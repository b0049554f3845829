#include "scores/TopScores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// A stored table value as the loader takes it; empty when it is damaged.
TopScoreTable StoredTable(const RegistryValue* value) {
  TopScoreTable table{};
  if (value != nullptr && value->Type == REG_BINARY && value->Data.size() <= sizeof table &&
      !value->Data.empty())
    std::memcpy(table.data(), value->Data.data(), value->Data.size());
  return table;
}

std::string TwoDigitField(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", static_cast<int>(value));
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

void NoteNewTopScore(UnsavedScores& unsaved, int boardSize, const ScoreEntry& result) {
  std::vector<ScoreEntry>& results = boardSize == 4 ? unsaved.Board4 : unsaved.Board5;
  // Below every result that ranks as high, as InsertTopScore places an equal one.
  auto at = std::find_if(results.begin(), results.end(), [&](const ScoreEntry& row) {
    return row.Level < result.Level || (row.Level == result.Level && row.Seconds < result.Seconds);
  });
  results.insert(at, result);
  if (results.size() > kTopScoreRows) results.resize(kTopScoreRows);
}

void MergeTopScores(TopScoreTable& table, const std::vector<ScoreEntry>& results) {
  for (const ScoreEntry& result : results)
    if (IsTopScore(table, result)) InsertTopScore(table, result);
}

bool SaveTopScores(UnsavedScores& unsaved) {
  if (unsaved.Empty()) return true;  // nothing of this run to store: the stored tables stand
  try {
    TRegistry registry;
    if (!registry.OpenKey(kScoresKey, true)) return false;
    const std::pair<const char*, std::vector<ScoreEntry>*> tables[] = {{"Score4", &unsaved.Board4},
                                                                      {"Score5", &unsaved.Board5}};
    for (const auto& board : tables) {
      std::vector<ScoreEntry>* results = board.second;
      if (results->empty()) continue;
      registry.RewriteBinaryData(board.first, [&](const RegistryValue* stored) {
        TopScoreTable table = StoredTable(stored);
        MergeTopScores(table, *results);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
        return std::vector<std::uint8_t>(bytes, bytes + sizeof table);
      });
      results->clear();
    }
  } catch (const ERegistryException&) {
    // Kept for the next save; nothing is shown.
    return false;
  }
  return true;
}

void StoreMissingTables() {
  try {
    TRegistry registry;
    const char* const names[] = {"Score4", "Score5"};
    std::vector<const char*> missing;
    if (registry.OpenKey(kScoresKey, false)) {
      for (const char* name : names) {
        TopScoreTable table{};
        try {
          if (registry.ReadBinaryData(name, table.data(), sizeof table) == 0) missing.push_back(name);
        } catch (const ERegistryException&) {
          // there, though not as a table: left as it is
        }
      }
    } else {
      missing.assign(std::begin(names), std::end(names));
    }
    // Closed first: with the key open, its path would name a subkey of it.
    registry.CloseKey();
    if (missing.empty() || !registry.OpenKey(kScoresKey, true)) return;
    for (const char* name : missing) {
      // Under the lock: a table that another run stored meanwhile stays as it is.
      registry.RewriteBinaryData(name, [](const RegistryValue* stored) {
        if (stored != nullptr) return stored->Data;
        const TopScoreTable empty{};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(empty.data());
        return std::vector<std::uint8_t>(bytes, bytes + sizeof empty);
      });
    }
  } catch (const ERegistryException&) {
    // The next close tries again; nothing is shown.
  }
}

namespace {

// The value is in the key `registry` has open, as a table or not.
bool TableStored(TRegistry& registry, const char* name) {
  TopScoreTable table{};
  try {
    return registry.ReadBinaryData(name, table.data(), sizeof table) > 0;
  } catch (const ERegistryException&) {
    return true;
  }
}

}  // namespace

void ClearTopScores() {
  TRegistry registry;
  if (!registry.OpenKey(kScoresKey, false)) return;
  for (const char* name : {"Score4", "Score5"}) {
    // Only a value that is there is deleted: a missing one costs no write, and a store
    // whose lock is held makes the user wait once, not once for each table.
    if (!TableStored(registry, name)) continue;
    if (!registry.DeleteValue(name) && TableStored(registry, name))
      throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
  }
}

bool IsTopScore(const TopScoreTable& table, const ScoreEntry& result) {
  return std::any_of(table.begin(), table.end(), [&](const ScoreEntry& row) {
    return row.Level < result.Level || (row.Level == result.Level && row.Seconds < result.Seconds);
  });
}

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
  return TwoDigitField(seconds / 3600) + ":" + TwoDigitField((seconds % 3600) / 60) + ":" +
         TwoDigitField(seconds % 60);
}

std::string ScoreNameBytes(const ScoreEntry& entry) {
  return std::string(entry.Name, std::min<std::size_t>(entry.NameLength, kScoreNameMax));
}
