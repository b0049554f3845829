#pragma once
// The four settings under HKEY_CURRENT_USER\Software\Varnok Puzzle: Speed, Number,
// Sound and Language. The saver and the settings dialog read them alike (ReadSettings),
// so the dialog opens on the settings the saver runs with; only the dialog writes them.

#include "engine/PuzzleState.h"

class TRegistry;

inline constexpr const char* kSettingsKey = "Software\\Varnok Puzzle";
// The dialog names the same key from the root.
inline constexpr const char* kConfigSettingsKey = "\\Software\\Varnok Puzzle";

// Milliseconds between two saver steps for a speed step, clamped to 0..5.
int StepDelayForSpeed(int speed);

// The settings in force, as the saver runs with them.
struct SettingsInForce {
  int Speed = 2;      // 0..5
  int BoardSize = 5;  // 4 or 5
  bool Sound = true;
  int Language = 0;   // 0 English, 1 Czech
};

// Reads the settings from the key open in `registry`, each value under its own guard: a
// missing or unreadable value keeps its default. Speed is clamped to 0..5; a Number of 1
// is the 5x5 board and any other number the 4x4 one; Sound is on unless 0; a Language
// other than 0 or 1 is English.
SettingsInForce ReadSettings(TRegistry& registry);

// The saver's reader: presets, then each stored setting under its own guard, then the
// top-score tables from the same key; fills StepDelay, BoardSize, SoundEnabled,
// Language, TopScores4 and TopScores5.
void ReadSaverSettings(PuzzleState& state);

// What the settings dialog shows and stores: the settings in force, the board as the
// radio group's item.
struct ConfigSettings {
  int Speed = 2;     // speed bar position 0..5
  int Number = 0;    // board item: 0 = 4x4, 1 = 5x5
  bool Sound = true;
  int Language = 0;  // 0 English, 1 Czech
};

// The settings in force for the dialog (no key: the defaults).
ConfigSettings ReadConfigSettings();

// Creates the key when it is missing and writes the four values in one change of the
// store, so a reader finds either all four old values or all four new ones. Raises
// ERegistryException naming Speed when nothing could be stored, also when the key could
// not be opened or created.
void WriteConfigSettings(const ConfigSettings& settings);
