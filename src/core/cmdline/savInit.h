#pragma once
// Start-up: the command line read into a run mode before any window exists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemServices.h"

enum TRunMode : int {
  rmDefault = 1,         // no argument: settings dialog without owner
  rmConfigure = 2,       // /c...: settings dialog owned by the caller's window
  rmSaver = 3,           // /s and everything not matched otherwise
  rmPreview = 4,         // /p <window>: nothing
  rmChangePassword = 5,  // /a <window>: change the saver password
  rmHosted = 6,          // -root, -window-id <id>: the saver inside another program's window
  rmHelp = 7,            // --help, -h: the usage text
  rmVersion = 8,         // --version: the program's name and version
  rmUnknownOption = 9,   // any other --word: an error line (CommandLineError)
  rmIdle = 10,           // --idle [SECONDS]: the resident starter of the saver (IdleOptions)
  rmIdleAutostart = 11,  // --idle-autostart on [SECONDS] | off: the login entry of the starter
};

// What --idle and --idle-autostart say.
struct IdleOptions {
  int Seconds = 600;       // how long without input before the saver starts
  bool Autostart = false;  // --idle-autostart: on (true) or off (false)
};

// What the command line of the hosted mode says. The screen-saver daemon starts the
// program with "-root" and names its window in XSCREENSAVER_WINDOW; its settings panel
// adds the options.
struct HostedOptions {
  std::uint32_t Window = 0;       // the window to draw in; 0: the root window
  std::optional<int> Speed;       // -speed 0..5: overrides the stored speed for this run
  std::optional<int> BoardSize;   // -size 4|5: overrides the stored board size
  std::string Error;              // set when an argument could not be read: the message
};

extern int RunMode;
extern WindowHandle HostWindow;
extern WindowHandle CallerWindow;
extern HostedOptions Hosted;
extern std::string CommandLineError;  // rmUnknownOption: what to tell the user
extern IdleOptions Idle;

// Sets RunMode, HostWindow and CallerWindow from the arguments (program name excluded);
// in the hosted mode also Hosted (which reads XSCREENSAVER_WINDOW when no window is named).
void ParseCommandLine(const std::vector<std::string>& arguments);

// Whether the arguments select the hosted mode: the first is one of the hosted options
// (-root, -window-id, -speed, -size, with one or two dashes) and -root or -window-id
// stands among them, in any place, as the daemon's settings program puts its own
// options first and the window last.
bool IsHostedCommandLine(const std::vector<std::string>& arguments);

// Reads the hosted mode's arguments (all of them, in any order) and the daemon's
// window variable (`windowVariable`, or null when unset).
HostedOptions ParseHostedArguments(const std::vector<std::string>& arguments,
                                   const char* windowVariable);

// An X window id: decimal or 0x-hexadecimal digits, not 0, at most 32 bits.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

// HostWindow from the second argument: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits; anything else, or a value outside 32 bits, is 0.
void ReadHostWindow(const std::string& argument);

// The integer conversion that ReadHostWindow uses; false when the text is not an integer.
bool TryStrToInt(const std::string& text, int& value);

// The text of --help; `storePlace` names where the settings and top scores live.
std::string UsageText(const std::string& storePlace);

// The line of --version: "varnok-puzzle <version>".
std::string VersionText();

// Runs the system's dialog that changes the screen-saver password, where there is one.
void ChangePassword();

// The run modes that need no window (help, version, an unknown option, the preview, the
// password change) done here; their exit code, or nothing when a window mode is to run.
// `storePlace` is where the usage text says the settings live.
std::optional<int> RunWithoutWindow(const std::string& storePlace);
