// The sound plugin: hands out the Qt Multimedia output.

#include <QObject>

#include <memory>

#include "qt/sound/SoundPlugin.h"
#include "qt/sound/QtSoundOutput.h"

class QtSoundPlugin final : public QObject, public SoundOutputFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VARNOK_SOUND_OUTPUT_FACTORY_IID)
  Q_INTERFACES(SoundOutputFactory)

 public:
  std::unique_ptr<SoundOutput> CreateSoundOutput() override { return std::make_unique<QtSoundOutput>(); }
};

#include "QtSoundPlugin.moc"
