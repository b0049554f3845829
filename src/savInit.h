#pragma once
// Start-up: the command line read into a run mode before any window exists.

#include <string>
#include <vector>

#include "platform/SystemServices.h"

enum TRunMode : int {
  rmDefault = 1,         // no argument: settings dialog without owner
  rmConfigure = 2,       // /c...: settings dialog owned by the caller's window
  rmSaver = 3,           // /s and everything not matched otherwise
  rmPreview = 4,         // /p <window>: nothing
  rmChangePassword = 5,  // /a <window>: change the saver password
};

extern int RunMode;
extern WindowHandle HostWindow;
extern WindowHandle CallerWindow;

// Sets RunMode, HostWindow and CallerWindow from the arguments (program name excluded).
void ParseCommandLine(const std::vector<std::string>& arguments);

// HostWindow from the second argument: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits; anything else, or a value outside 32 bits, is 0.
void ReadHostWindow(const std::string& argument);

// The integer conversion that ReadHostWindow uses; false when the text is not an integer.
bool TryStrToInt(const std::string& text, int& value);

// Runs the system's dialog that changes the screen-saver password, where there is one.
void ChangePassword();
