// The program's main block: reads the command line into a run mode before any window
// system is touched, then runs exactly that mode and ends.

#include <cstdio>
#include <string>
#include <vector>

#include "linux/WindowModes.h"
#include "platform/RegistryFileStore.h"
#include "savInit.h"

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
