#pragma once
// The audio output in the sound plugin, loaded on the first call that needs the device,
// not when a TWave is made, so a program that plays nothing never loads it.

#include <QString>

#include <memory>

#include "platform/SoundOutput.h"

class PluginSoundOutput final : public SoundOutput {
 public:
  // `pluginPath`: the plugin file to load on first use.
  explicit PluginSoundOutput(QString pluginPath);
  ~PluginSoundOutput() override;

  // Loads the plugin and makes its output, once; false when that failed (no plugin
  // file, or one that does not fit), and then the output stays silent with no device.
  bool Load();
  bool Loaded() const { return real_ != nullptr; }
  // Why the plugin did not load; empty when it did or was not tried.
  const QString& LoadError() const { return loadError_; }

  bool HasDevice() override;
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override;
  void Stop() override;

 private:
  QString pluginPath_;
  bool tried_ = false;
  QString loadError_;
  std::unique_ptr<SoundOutput> real_;
};
