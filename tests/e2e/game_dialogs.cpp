// The game's three dialogs over a full-screen window, as the game shows them when a
// level is won: the congratulation, the name for a top score, the top five. The test
// drives them with keys through the display; each step prints a line when it starts and
// one when its dialog has closed, with the name typed.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "qt/QtForms.h"
#include "savScore.h"
#include "savScoreName.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TForm window;
  window.SetBorderStyle(TBorderStyle::bsNone);
  window.SetColor(clBlack);
  QWidget* widget = QtWidgetOf(window);
  // Without a window manager full screen needs the screen's size first.
  widget->setGeometry(QGuiApplication::primaryScreen()->geometry());
  widget->showFullScreen();
  widget->activateWindow();
  TScoreName name(&window);
  TScoreDlg topFive(&window);
  QTimer::singleShot(1000, [&] {
    Say("win");
    ShowInformationBox(&window, "Congratulations! !\rYou solved puzzle!");
    Say("win closed");
    Say("name");
    Say("name closed: " + name.AskPlayerName(0));
    Say("top five");
    TopScoreTable table{};
    topFive.ShowTopScores(0, 4, table, table);
    Say("top five closed");
    application.quit();
  });
  return application.exec();
}
