#pragma once
// Small helpers shared by the tests of the full-screen window, the grid and the thread.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <functional>
#include <ostream>

#include <QLabel>

#include "forms/Forms.h"
#include "forms/Grids.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"

// The Qt widgets that show the framework's controls.
inline QWidget* Q(TForm* form) { return QtWidgetOf(*form); }
inline QLabel* Q(TStaticText* text) { return static_cast<QLabel*>(QtWidgetOf(*text)); }
inline QLabel* Q(TImage* image) { return static_cast<QLabel*>(QtWidgetOf(*image)); }
inline QtDrawGrid* Q(TDrawGrid* grid) { return static_cast<QtDrawGrid*>(QtWidgetOf(*grid)); }

// Failure messages name an image by its size and format instead of dumping its bytes.
inline void PrintTo(const QImage& image, std::ostream* out) {
  *out << "QImage " << image.width() << "x" << image.height() << " format " << image.format();
}

// Runs the event loop until `done` holds or `limitMs` has passed; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QTest::qWait(5);
  }
  return true;
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

// Points the registry store at a fresh private folder for the object's lifetime.
class TempConfigHome {
 public:
  TempConfigHome() : hadHome_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), savedHome_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
  }
  ~TempConfigHome() {
    if (hadHome_)
      qputenv("XDG_CONFIG_HOME", savedHome_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  QString StoreFile() const { return folder_.path() + QStringLiteral("/varnok-puzzle/registry.reg"); }

  // Writes a REGEDIT4 store: each key line ("[HKEY_CURRENT_USER\\...]") or value line
  // ("\"Speed\"=dword:00000005") as given.
  void WriteStore(const std::vector<std::string>& lines) const {
    QDir().mkpath(folder_.path() + QStringLiteral("/varnok-puzzle"));
    QFile file(StoreFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    std::string text = "REGEDIT4\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    text += "\r\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
  }

  QString ReadStore() const {
    QFile file(StoreFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll());
  }

 private:
  QTemporaryDir folder_;
  bool hadHome_;
  QByteArray savedHome_;
};
