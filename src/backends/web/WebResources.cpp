// Resources and sound of the browser back end: the embedded files by folder and name,
// and the three sounds played through the page's Web Audio.

#include <map>
#include <string>
#include <utility>

#include "forms/Backend.h"
#include "web/WebPage.h"
#include "web/WebResources.h"

std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name) {
  static const std::map<std::pair<std::string_view, std::string_view>, const EmbeddedResource*>
      index = [] {
        std::map<std::pair<std::string_view, std::string_view>, const EmbeddedResource*> map;
        for (int i = 0; i < kEmbeddedResourceCount; ++i)
          map[{kEmbeddedResources[i].folder, kEmbeddedResources[i].name}] = &kEmbeddedResources[i];
        return map;
      }();
  const auto found = index.find({folder, name});
  if (found == index.end()) return {};
  return {found->second->bytes, found->second->size};
}

// The page decodes a sound once and plays it from then on; a new sound cuts the one
// playing. Until the user's first gesture the browser keeps the sound off: those play
// silently, as on a machine without a device.
SoundOutput& DefaultSoundOutput() {
  class WebAudio final : public SoundOutput {
   public:
    bool HasDevice() override { return vk_sound_available() != 0; }
    bool Play(std::span<const std::uint8_t> wave, std::uint16_t) override {
      return vk_sound_play(wave.data(), static_cast<int>(wave.size())) != 0;
    }
    void Stop() override { vk_sound_stop(); }
  };
  static WebAudio audio;
  return audio;
}
