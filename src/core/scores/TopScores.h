#pragma once
// The two five-row top-score tables (4x4 and 5x5 boards): ranking, insertion and
// their registry values Score4 and Score5.

#include <cstdint>
#include <string>

#include "platform/Registry.h"
#include "scores/ScoreEntry.h"
#include "scores/UnsavedScores.h"

// Empties the scratch row and copies it into all ten table rows.
void ResetScoreTables(ScoreEntry& current, TopScoreTable& scores4, TopScoreTable& scores5);

// Reads Score4 and Score5 from the key `registry` has open. Each value is read under a
// guard of its own: a damaged Score4 leaves its table empty but Score5 is still read.
void LoadTopScores(TRegistry& registry, TopScoreTable& scores4, TopScoreTable& scores5);

// Notes a result the win sequence put into the table of `boardSize` (4 or 5), so that
// the next save stores it.
void NoteNewTopScore(UnsavedScores& unsaved, int boardSize, const ScoreEntry& result);

// Ranks results into a table with IsTopScore and InsertTopScore, best first.
void MergeTopScores(TopScoreTable& table, const std::vector<ScoreEntry>& results);

// Stores this run's unsaved results, creating the key when it is missing. Only a table
// with unsaved results is written: under the store's lock its stored value is read
// again and the results ranked into it, so no result another run stored meanwhile is
// lost and a table cleared meanwhile stays cleared but for them. A stored value that
// is not a binary of at most 160 bytes counts as an empty table. Stored results are
// forgotten; results that could not be stored stay for the next save. Errors are
// swallowed; returns whether nothing is left unsaved.
bool SaveTopScores(UnsavedScores& unsaved);

// Writes an empty table for each of Score4 and Score5 that the store lacks, so that a
// saver's close leaves both tables in the store as it always has. A stored table, even a
// damaged one, is never touched, and nothing is written when both are there. Errors are
// swallowed.
void StoreMissingTables();

// Deletes the stored tables, if the key exists. Raises ERegistryException, naming the
// table, when one that is stored could not be deleted (the other may be gone already).
void ClearTopScores();

// The result beats at least one row: a higher level, or the same level with more seconds.
bool IsTopScore(const TopScoreTable& table, const ScoreEntry& result);

// The result takes row 5, then sinks into place; an equal row stays above it.
void InsertTopScore(TopScoreTable& table, const ScoreEntry& result);

// "hh:mm:ss", each part at least two digits; hours are not limited.
std::string FormatScoreTime(std::int32_t seconds);

// The name bytes of a row (Windows-1250), never more than 20 even in a damaged row.
std::string ScoreNameBytes(const ScoreEntry& entry);
