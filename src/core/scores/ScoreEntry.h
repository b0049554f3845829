#pragma once
// One top-score row: the same 32 bytes in memory and in the registry value.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "ScoreEntry is stored as raw little-endian bytes");

constexpr int kScoreNameMax = 20;  // characters (Windows-1250 bytes) of a name

struct ScoreEntry {
  std::int32_t Level = 0;    // levels solved when the result was taken; 0 in an empty row
  std::int32_t Seconds = 0;  // total game-clock time at that moment
  std::uint8_t NameLength = 0;
  char Name[kScoreNameMax] = {};  // Windows-1250 bytes; only the first NameLength count
  std::uint8_t Filler[3] = {};
};

static_assert(sizeof(ScoreEntry) == 32);
static_assert(offsetof(ScoreEntry, Level) == 0);
static_assert(offsetof(ScoreEntry, Seconds) == 4);
static_assert(offsetof(ScoreEntry, NameLength) == 8);
static_assert(offsetof(ScoreEntry, Name) == 9);
static_assert(offsetof(ScoreEntry, Filler) == 29);

constexpr std::size_t kTopScoreRows = 5;
using TopScoreTable = std::array<ScoreEntry, kTopScoreRows>;  // row 0 is the best
static_assert(sizeof(TopScoreTable) == 160);
