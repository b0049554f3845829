// The game's three dialogs over a full-screen window, as the game shows them when a
// level is won: the congratulation, the name for a top score, the top five. The test
// drives them with keys through the display; each step prints a line when it starts and
// one when its dialog has closed, with the name typed. Two more kinds of line let the
// test wait for the program instead of for a while: "ready N" once the N-th dialog has
// the keyboard focus, and "handled KEY" once a key's press and release have been dealt
// with (a key that closed a dialog has then printed its "closed" line first).

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <string>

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

// Watches every event of the application for the "ready" and "handled" lines.
class Witness final : public QObject {
 public:
  const QWidget* window = nullptr;  // the full-screen window: a dialog to Qt, not one of the three

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // A dialog drawn in the window or a window of its own: its widget that took the focus.
      QWidget* widget = qobject_cast<QWidget*>(target);
      while (widget != nullptr && qobject_cast<QDialog*>(widget) == nullptr) widget = widget->parentWidget();
      QDialog* dialog = qobject_cast<QDialog*>(widget);
      if (dialog != nullptr && dialog != window && dialog != announced_) {
        announced_ = dialog;
        Say("ready " + std::to_string(++dialogs_));
      }
    } else if (event->type() == QEvent::KeyRelease && qobject_cast<QWindow*>(target) != nullptr) {
      // Once for each key, as the display delivers it to a window. Said from the event
      // loop's next round: after a dialog closed by this key has returned.
      const auto* key = static_cast<const QKeyEvent*>(event);
      if (!key->isAutoRepeat()) {
        const std::string name = key->key() == Qt::Key_Escape                                 ? "Escape"
                                 : key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? "Return"
                                                                                               : key->text().toStdString();
        QTimer::singleShot(0, [name] { Say("handled " + name); });
      }
    }
    return false;
  }

 private:
  QPointer<QDialog> announced_;
  int dialogs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Witness witness;
  application.installEventFilter(&witness);
  TForm window;
  window.SetBorderStyle(TBorderStyle::bsNone);
  window.SetColor(clBlack);
  QWidget* widget = QtWidgetOf(window);
  witness.window = widget;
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
