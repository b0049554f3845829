#include "forms/DefaultSoundOutput.h"
#include "qt/sound/PluginSoundOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <cstdio>
#include <utility>

#include "qt/sound/SoundPlugin.h"

#ifndef VARNOK_PLUGIN_RELATIVE_DIR
#define VARNOK_PLUGIN_RELATIVE_DIR "../lib/varnok-puzzle"
#endif

namespace {

PluginSoundOutput* defaultOutput = nullptr;

void DeleteDefaultOutput() {
  delete defaultOutput;
  defaultOutput = nullptr;
}

// The plugin beside the program (the build folder), else in the private library folder
// of an installed program, found from the program's own folder (symlinks resolved), so
// the program works under any prefix.
QString SoundPluginPath() {
  const QDir programDir(QCoreApplication::applicationDirPath());
  const QString fileName = QString::fromLatin1(kSoundPluginFileName);
  const QString beside = programDir.filePath(fileName);
  if (QFileInfo::exists(beside)) return beside;
  return QDir::cleanPath(programDir.filePath(QStringLiteral(VARNOK_PLUGIN_RELATIVE_DIR "/") + fileName));
}

}  // namespace

PluginSoundOutput::PluginSoundOutput(QString pluginPath) : pluginPath_(std::move(pluginPath)) {}

PluginSoundOutput::~PluginSoundOutput() = default;  // the plugin library stays loaded

bool PluginSoundOutput::Load() {
  if (tried_) return Loaded();
  tried_ = true;
  QPluginLoader loader(pluginPath_);
  auto* factory = qobject_cast<SoundOutputFactory*>(loader.instance());
  if (factory == nullptr) {
    loadError_ = loader.errorString();
    if (loadError_.isEmpty()) loadError_ = QStringLiteral("not a sound plugin");
    // Once: the game goes on without sound.
    std::fprintf(stderr, "varnok-puzzle: no sound (%s): %s\n", qPrintable(pluginPath_), qPrintable(loadError_));
    return false;
  }
  real_ = factory->CreateSoundOutput();
  return Loaded();
}

bool PluginSoundOutput::HasDevice() { return Load() && real_->HasDevice(); }

bool PluginSoundOutput::Play(std::span<const std::uint8_t> wave, std::uint16_t flags) {
  return Load() && real_->Play(wave, flags);
}

void PluginSoundOutput::Stop() {
  if (real_) real_->Stop();  // nothing can play before the plugin was loaded
}

SoundOutput& DefaultSoundOutput() {
  if (defaultOutput == nullptr) {
    defaultOutput = new PluginSoundOutput(SoundPluginPath());
    qAddPostRoutine(DeleteDefaultOutput);
  }
  return *defaultOutput;
}
