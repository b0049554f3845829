#include "settings/Settings.h"

#include <algorithm>
#include <optional>

#include "platform/Registry.h"
#include "scores/TopScores.h"

namespace {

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

void ReadSaverSettings(PuzzleState& state) {
  state.BoardSize = 5;
  state.StepDelay = 100;
  state.SoundEnabled = true;
  state.Language = 0;

  std::optional<int> speed;
  std::optional<int> number;
  {
    TRegistry registry;
    if (registry.OpenKey(kSettingsKey, false)) {
      speed = TryReadInteger(registry, "Speed");
      number = TryReadInteger(registry, "Number");
      if (auto sound = TryReadInteger(registry, "Sound")) state.SoundEnabled = *sound != 0;
      if (auto language = TryReadInteger(registry, "Language")) state.Language = *language;
      LoadTopScores(registry, state.TopScores4, state.TopScores5);
    }
  }
  if (speed) state.StepDelay = StepDelayForSpeed(*speed);
  if (number) state.BoardSize = *number == 1 ? 5 : 4;
  if (state.Language < 0 || state.Language > 1) state.Language = 0;
}

ConfigSettings ReadConfigSettings() {
  ConfigSettings settings;
  TRegistry registry;
  if (!registry.OpenKey(kConfigSettingsKey, false)) return settings;
  if (auto speed = TryReadInteger(registry, "Speed")) settings.Speed = std::clamp(*speed, 0, 5);
  if (auto number = TryReadInteger(registry, "Number")) settings.Number = std::clamp(*number, 0, 1);
  if (auto sound = TryReadInteger(registry, "Sound")) settings.Sound = *sound != 0;
  if (auto language = TryReadInteger(registry, "Language"))
    settings.Language = std::clamp(*language, 0, 1);
  return settings;
}

void WriteConfigSettings(const ConfigSettings& settings) {
  TRegistry registry;
  if (!registry.OpenKey(kSettingsKey, true)) throw ERegistryException("Failed to set data for 'Speed'");
  registry.WriteIntegers({{"Speed", settings.Speed},
                          {"Number", settings.Number},
                          {"Sound", settings.Sound ? 1 : 0},
                          {"Language", settings.Language}});
}
