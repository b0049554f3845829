#include "linux/RunConfiguration.h"

#include "linux/SignalWatcher.h"
#include "savConf.h"

int RunConfiguration(QApplication&) {
  TfrmConfig frmConfig;
  // A request to end closes the dialog as Cancel does: nothing is stored.
  TSignalWatcher signalWatcher([&frmConfig](int) { frmConfig.SetModalResult(mrCancel); });
  frmConfig.ShowModal();
  return 0;
}
