// The program's main block: reads the command line into a run mode before any Qt
// object exists, then runs exactly that mode and ends.

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/RegistryFileStore.h"
#include "savConf.h"
#include "savHosted.h"
#include "savInit.h"
#include "savRun.h"

namespace {

// The platforms the user asked for in QT_QPA_PLATFORM, empty when none.
std::string RequestedPlatforms;

bool ListsOffscreen(const std::string& platforms) {
  return (";" + platforms + ";").find(";offscreen;") != std::string::npos;
}

// Qt aborts with a page of text, or with a core dump and nothing at all, when it finds
// no display. Offer it the offscreen platform as a last resort after whatever the user
// chose, and treat landing there as "no display".
void PreferRealDisplay() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  RequestedPlatforms = chosen != nullptr ? chosen : "";
  if (ListsOffscreen(RequestedPlatforms)) return;  // the user asked for no display
  const std::string platforms = RequestedPlatforms.empty() ? "xcb" : RequestedPlatforms;
  setenv("QT_QPA_PLATFORM", (platforms + ";offscreen").c_str(), 1);
  QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
}

bool OnlyOffscreenFound() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") &&
         std::getenv("VARNOK_ALLOW_OFFSCREEN") == nullptr && !ListsOffscreen(RequestedPlatforms);
}

// Qt's widgets draw on X11 displays of 15 bits per pixel and more; on fewer (an 8-bit
// palette display) every paint fails and the screen stays black.
bool TooFewColours() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return QGuiApplication::platformName() == QLatin1String("xcb") && screen != nullptr &&
         screen->depth() < 15;
}

QtMessageHandler PreviousMessageHandler = nullptr;

// Start-up chatter of the platform plugins is dropped; a fatal message still shows.
void DropMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && PreviousMessageHandler != nullptr)
    PreviousMessageHandler(type, context, message);
}

int RunWindowMode(int argc, char** argv) {
  PreferRealDisplay();
  // Start-up chatter of the platform plugins (missing runtime folder, fallbacks) is
  // not for the user; real warnings later on still get through.
  PreviousMessageHandler = qInstallMessageHandler(DropMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(PreviousMessageHandler);
  if (OnlyOffscreenFound()) {
    std::fprintf(stderr, "varnok-puzzle: no display found (is DISPLAY set?)\n");
    return 2;
  }
  if (TooFewColours()) {
    std::fprintf(stderr, "varnok-puzzle: the display has %d bits per pixel; 15 or more are needed\n",
                 QGuiApplication::primaryScreen()->depth());
    return 2;
  }
  switch (RunMode) {
    case rmSaver:
      return RunSaver(application);
    case rmHosted:
      return RunHosted(application);
    default:
      return RunConfiguration(application);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  switch (RunMode) {
    case rmHelp:
      std::fputs(UsageText(RegistryFileStore::DefaultPath().string()).c_str(), stdout);
      return 0;
    case rmVersion:
      std::puts(VersionText().c_str());
      return 0;
    case rmUnknownOption:
      std::fprintf(stderr, "varnok-puzzle: %s\n", CommandLineError.c_str());
      return 2;
    case rmPreview:
      return 0;  // nothing is drawn into the preview window
    case rmChangePassword:
      if (HostWindow != 0) ChangePassword();
      return 0;
    case rmHosted:
      if (!Hosted.Error.empty()) {
        std::fprintf(stderr, "varnok-puzzle: %s\n", Hosted.Error.c_str());
        return 2;
      }
      return RunWindowMode(argc, argv);
    default:
      return RunWindowMode(argc, argv);
  }
}
