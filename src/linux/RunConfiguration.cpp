#include "linux/RunConfiguration.h"

#include <QCoreApplication>

#include "linux/SignalWatcher.h"
#include "savConf.h"

int RunConfiguration(QApplication&) {
  TfrmConfig frmConfig;
  // A request to end closes the dialog as Cancel does: nothing is stored. It also ends a
  // message box open over the dialog: every event loop of the run is told to end.
  TSignalWatcher signalWatcher([&frmConfig](int) {
    frmConfig.SetModalResult(mrCancel);
    QCoreApplication::exit(0);
  });
  frmConfig.ShowModal();
  return 0;
}
