// The program's main block: reads the command line into a run mode before any window
// system is touched, then runs exactly that mode and ends.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "linux/WindowModes.h"
#include "linux/idle/IdleAutostart.h"
#include "linux/idle/IdleMode.h"
#include "platform/RegistryFileStore.h"
#include "cmdline/savInit.h"

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  const std::string storePlace = RegistryFileStore::DefaultPath().string();
  if (const std::optional<int> code = RunWithoutWindow(storePlace)) return *code;

  switch (RunMode) {
    case rmHosted:
      if (!Hosted.Error.empty()) {
        std::fprintf(stderr, "varnok-puzzle: %s\n", Hosted.Error.c_str());
        return 2;
      }
      return RunWindowMode(argc, argv);
    case rmIdle:
      return RunIdleMode(argc, argv, Idle.Seconds);
    case rmIdleAutostart:
      return SetIdleAutostart(Idle.Autostart, Idle.Seconds);
    default:
      return RunWindowMode(argc, argv);
  }
}
