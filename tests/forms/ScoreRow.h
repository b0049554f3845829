#pragma once
// A top-score row for the score dialogs' tests: its level, its seconds and the name's
// Windows-1250 bytes.

#include <cstdint>
#include <cstring>
#include <string>

#include "scores/ScoreEntry.h"

inline ScoreEntry Row(std::int32_t level, std::int32_t seconds, const std::string& nameBytes) {
  ScoreEntry row;
  row.Level = level;
  row.Seconds = seconds;
  row.NameLength = static_cast<std::uint8_t>(nameBytes.size());
  std::memcpy(row.Name, nameBytes.data(), nameBytes.size());
  return row;
}
