#include "linux/SaverMode.h"

#include <QApplication>
#include <QWidget>

#include "forms/Dialogs.h"
#include "forms/Screen.h"
#include "qt/QtForms.h"
#include "linux/CursorOnEnter.h"
#include "linux/DisplayLoss.h"
#include "linux/HeldKeys.h"
#include "linux/MonitorCovers.h"
#include "linux/SignalWatcher.h"
#include "linux/X11ScreenBlanking.h"
#include "linux/WaylandBoardDrawing.h"
#include "linux/XBoardDrawing.h"
#include "platform/SystemServices.h"
#include "cmdline/savInit.h"
#include "savRun.h"

int RunSaver(QApplication& application) {
  SetApplicationTitle("Varnok Puzzle");
  EnableDetectableAutoRepeat();  // a held key: one release, when it comes up
  {
    TfrmFullScreen form;
    form.FormCreate(Screen().Primary);
    CreateScoreDialogs(&form);
    const XBoardDrawing drawing(form, *form.DrawGrid1);
    const WaylandBoardDrawing waylandDrawing(form, *form.DrawGrid1);
    QWidget* window = QtWidgetOf(form);
    KeepCursorOnEnter(window);

    SuspendX11ScreenBlanking();
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    TOtherMonitorCovers otherMonitors(form);
    // A request to end (daemon, logout, Ctrl+C) leaves as the user would: the close saves
    // the top scores. Quitting every loop also ends a dialog that may be open.
    TSignalWatcher signalWatcher([&form](int) {
      form.LeaveSaver();
      QCoreApplication::exit(0);
    });
    // A display that goes away keeps nothing open to close: what the close would store,
    // and the result being named, are stored before the program ends.
    TDisplayLossWatch displayLoss([&form] { form.KeepResultsWithoutDisplay(); });
    application.exec();
    // The saver thread may still sleep or wait for a step: serve it until it has ended.
    TThread::TerminateAndWaitAll();
    DestroyScoreDialogs();
  }
  // Back to the window that was in front when the saver started, where there is one.
  if (CallerWindow != 0) System().SetForegroundWindow(CallerWindow);
  return 0;
}
