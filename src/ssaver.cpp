// The program's main block: reads the command line into a run mode before any Qt
// object exists, then runs exactly that mode and ends.

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "savConf.h"
#include "savInit.h"
#include "savRun.h"

namespace {

// Qt aborts with a page of text when it finds no display. Offer it the offscreen
// platform as a last resort instead, and treat landing there as "no display".
void PreferRealDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
  }
}

bool OnlyOffscreenFound() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") &&
         std::getenv("VARNOK_ALLOW_OFFSCREEN") == nullptr &&
         std::string(std::getenv("QT_QPA_PLATFORM")) == "xcb;offscreen";
}

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

int RunWindowMode(int argc, char** argv) {
  PreferRealDisplay();
  // Start-up chatter of the platform plugins (missing runtime folder, fallbacks) is
  // not for the user; real warnings later on still get through.
  const QtMessageHandler previous = qInstallMessageHandler(DropMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  if (OnlyOffscreenFound()) {
    std::fprintf(stderr, "varnok-puzzle: no display found (is DISPLAY set?)\n");
    return 2;
  }
  return RunMode == rmSaver ? RunSaver(application) : RunConfiguration(application);
}

}  // namespace

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  switch (RunMode) {
    case rmPreview:
      return 0;  // nothing is drawn into the preview window
    case rmChangePassword:
      if (HostWindow != 0) ChangePassword();
      return 0;
    default:
      return RunWindowMode(argc, argv);
  }
}
