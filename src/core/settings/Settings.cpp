/*
 * Turns the registry's numbers into usable settings, and stores the dialog's choices. ReadSettings
 * starts from the defaults and replaces each one that can be read, from a key its caller has
 * already opened. ReadSaverSettings and ReadConfigSettings both go through it and differ in what
 * they fill: the puzzle state with its score tables, or the dialog's values.
 */
#include "settings/Settings.h"

#include <algorithm>
#include <optional>

#include "platform/Registry.h"
#include "scores/TopScores.h"

namespace {

// Milliseconds by speed, falling as the speed rises: the default 2 gives 100.
constexpr int kStepDelays[6] = {1000, 500, 100, 80, 60, 40};

// One guarded read: nothing when the value is missing or not a usable integer.
std::optional<int> TryReadInteger(TRegistry& registry, const char* name) {
  try {
    return registry.ReadInteger(name);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

}  // namespace

int StepDelayForSpeed(int speed) { return kStepDelays[std::clamp(speed, 0, 5)]; }

SettingsInForce ReadSettings(TRegistry& registry) {
  SettingsInForce settings;
  if (auto speed = TryReadInteger(registry, "Speed")) settings.Speed = std::clamp(*speed, 0, 5);
  if (auto number = TryReadInteger(registry, "Number")) settings.BoardSize = *number == 1 ? 5 : 4;
  if (auto sound = TryReadInteger(registry, "Sound")) settings.Sound = *sound != 0;
  if (auto language = TryReadInteger(registry, "Language"))
    settings.Language = *language == 1 ? 1 : 0;
  return settings;
}

void ReadSaverSettings(PuzzleState& state) {
  SettingsInForce settings;
  {
    TRegistry registry;
    if (registry.OpenKey(kSettingsKey, false)) {
      settings = ReadSettings(registry);
      LoadTopScores(registry, state.TopScores4, state.TopScores5);
    }
  }
  // Runs without the key too: the state then gets the defaults, while its score tables stay as
  // they were.
  state.StepDelay = StepDelayForSpeed(settings.Speed);
  state.BoardSize = settings.BoardSize;
  state.SoundEnabled = settings.Sound;
  state.Language = settings.Language;
}

ConfigSettings ReadConfigSettings() {
  SettingsInForce settings;
  {
    TRegistry registry;
    if (registry.OpenKey(kConfigSettingsKey, false)) settings = ReadSettings(registry);
  }
  // Turns the board size back into the radio item: 5 becomes 1, which ReadSettings reads as 5
  // again.
  return {settings.Speed, settings.BoardSize == 5 ? 1 : 0, settings.Sound, settings.Language};
}

void WriteConfigSettings(const ConfigSettings& settings) {
  TRegistry registry;
  if (!registry.OpenKey(kSettingsKey, true)) throw ERegistryException("Failed to set data for 'Speed'");
  registry.WriteIntegers({{"Speed", settings.Speed},
                          {"Number", settings.Number},
                          {"Sound", settings.Sound ? 1 : 0},
                          {"Language", settings.Language}});
}
