// The Windows screen saver's main block: the system starts the .scr with /s, /c, /p or
// /a; the command line is read into a run mode before any window exists, and exactly
// that mode runs on the Win32 back end of the forms.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "forms/Dialogs.h"
#include "savConf.h"
#include "savInit.h"

namespace {

constexpr char kStorePlace[] = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";

int RunConfiguration() {
  SetApplicationTitle("Varnok Puzzle");
  TfrmConfig frmConfig;
  frmConfig.ShowModal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> code = RunWithoutWindow(kStorePlace)) return *code;

  switch (RunMode) {
    case rmDefault:
    case rmConfigure:
      return RunConfiguration();
    default:
      // The full-screen saver window is not yet written against the forms framework:
      // this build shows no saver and says so.
      std::fputs("varnok-puzzle: this build has no full-screen saver yet\n", stderr);
      return 3;
  }
}
