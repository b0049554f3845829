/*
 * Turns the argument list into a run mode with its settings, and carries out the runs that end
 * without a window. ParseCommandLine comes first and leaves its result in the globals below;
 * RunWithoutWindow then reads them and returns an exit status, or nothing when the caller has to
 * go on. Forms are tried from the most specific to the loosest: hosted options, help and version,
 * idle options, other long options, and last the one-letter switches, where anything unrecognised
 * starts the saver. The number parsers reject trailing characters, so a half-readable value counts
 * as an error and is not cut short.
 */
#include "cmdline/savInit.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

int RunMode = 0;
WindowHandle HostWindow = 0;
WindowHandle CallerWindow = 0;
HostedOptions Hosted;
// Holds the message without the program's name, which RunWithoutWindow puts in front. Errors in
// hosted options do not come here; they stay in Hosted.Error.
std::string CommandLineError;
IdleOptions Idle;

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched.
char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The length in bytes that a UTF-8 lead byte announces; 1 for a plain or stray byte.
std::size_t Utf8Length(unsigned char lead) {
  // Each mask keeps the marker bits of a lead byte. The en dash starts with 0xE2: 0xE2 & 0xE0 is
  // 0xE0, so the first test fails, and 0xE2 & 0xF0 is 0xE0, which gives 3.
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The argument without its first character, a whole UTF-8 character: "–c" (an en
// dash, as pasted from a document) reads as "c" just like "/c".
std::string WithoutFirstCharacter(const std::string& argument) {
  if (argument.empty()) return {};
  const std::size_t announced = Utf8Length(static_cast<unsigned char>(argument[0]));
  std::size_t length = 1;
  // Only genuine continuation bytes (binary 10xxxxxx) are skipped, up to the announced length. A
  // stray lead byte therefore takes nothing else with it: 0xE2 followed by "c" still leaves "c".
  while (length < announced && length < argument.size() &&
         (static_cast<unsigned char>(argument[length]) & 0xC0) == 0x80)
    ++length;
  return argument.substr(length);
}

int DigitValue(char ch, int base) {
  int value = -1;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  else if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  else if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  // A letter is no digit in base 10: 'a' gives 10, which is not below the base, so the result is
  // -1. Characters that matched no range are already -1.
  return value < base ? value : -1;
}

}  // namespace


// Accepts leading spaces, one sign and a "$" that marks hexadecimal, then digits up to the very
// end. On failure the caller's value is left untouched.
bool TryStrToInt(const std::string& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Catches text with no digits at all, such as "", "-" or "$", which the loop below would
  // otherwise accept as 0.
  if (i >= text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    // The limit is checked after each digit, so the 64-bit magnitude cannot overflow however long
    // the text is.
    magnitude = magnitude * base + digit;
    // Hexadecimal text may spell any 32-bit pattern; decimal text must fit the signed range.
    const std::int64_t limit = base == 16 ? std::int64_t{0xFFFFFFFF} : std::int64_t{1} << 31;
    if (magnitude > limit) return false;
  }
  std::int64_t result = negative ? -magnitude : magnitude;
  // The decimal limit of 2^31 is there for -2147483648; the same magnitude without a minus is one
  // too large for an int and is refused here.
  if (base == 10 && result > std::numeric_limits<std::int32_t>::max()) return false;
  // Hexadecimal values are taken as a 32-bit pattern, so "$FFFFFFFF" becomes -1 and "$80000000"
  // becomes -2147483648.
  if (base == 16) result = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  value = static_cast<int>(result);
  return true;
}

// An unreadable number becomes 0, which stands for no window: RunWithoutWindow then skips the
// password change.
void ReadHostWindow(const std::string& argument) {
  int value = 0;
  HostWindow = TryStrToInt(argument, value) ? value : 0;
}

namespace {

// "-name" or "--name".
bool IsOption(const std::string& argument, const char* name) {
  return argument == std::string("-") + name || argument == std::string("--") + name;
}

// Stricter than TryStrToInt: std::from_chars takes no leading space and no plus sign, and the
// whole text must be used, so "5x" gives nothing. A minus sign is accepted, so callers check the
// range themselves.
std::optional<int> ParseSmallNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  // The prefix counts only when something follows it. "0x" alone is read as decimal, stops at the
  // "x" and is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (error != std::errc() || stop != end || begin == end) return std::nullopt;
  // Parsing into 64 bits lets an id beyond 32 bits be noticed here and not silently cut. Zero is
  // refused as well, so a returned id is never 0.
  if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

namespace {

bool IsWindowOption(const std::string& argument) {
  return IsOption(argument, "root") || IsOption(argument, "window-id");
}

bool IsHostedOption(const std::string& argument) {
  return IsWindowOption(argument) || IsOption(argument, "speed") || IsOption(argument, "size");
}

// A first argument of the GNU kind: two dashes and a word.
bool IsLongOption(const std::string& argument) {
  return argument.size() > 2 && argument.compare(0, 2, "--") == 0;
}

// --idle [SECONDS] and --idle-autostart on [SECONDS] | off: RunMode and Idle, or an
// error for rmUnknownOption. The delay is whole seconds, at least 1, at most a day.
bool ParseIdleOptions(const std::vector<std::string>& arguments) {
  // Returns true when the first argument is an idle option, even a faulty one; the caller tells
  // the two apart by CommandLineError, which must be empty on entry. The list must not be empty.
  const std::string& first = arguments[0];
  const bool autostart = first == "--idle-autostart";
  if (first != "--idle" && !autostart) return false;
  // Starts from the defaults, so nothing remains of an earlier parse and a missing SECONDS keeps
  // the default delay.
  Idle = IdleOptions();
  std::size_t next = 1;
  if (autostart) {
    const std::string state = arguments.size() > 1 ? arguments[1] : "";
    if (state != "on" && state != "off") {
      CommandLineError = "--idle-autostart needs on or off";
      return true;
    }
    Idle.Autostart = state == "on";
    next = 2;
  }
  // "off" takes no delay, so in "--idle-autostart off 60" the 60 is left over and reported below
  // as an unexpected argument.
  const bool takesSeconds = !autostart || Idle.Autostart;
  if (takesSeconds && next < arguments.size()) {
    const std::optional<int> seconds = ParseSmallNumber(arguments[next]);
    if (!seconds || *seconds < 1 || *seconds > 86400) {
      CommandLineError = first + " needs a number of seconds from 1 to 86400";
      return true;
    }
    Idle.Seconds = *seconds;
    ++next;
  }
  if (next < arguments.size()) {
    CommandLineError = "unexpected argument " + arguments[next] + " after " + first;
    return true;
  }
  RunMode = autostart ? rmIdleAutostart : rmIdle;
  return true;
}

}  // namespace

// Needs a hosted option in first place and a window option anywhere: "-speed 3 -root" qualifies,
// "-speed 3" alone does not.
bool IsHostedCommandLine(const std::vector<std::string>& arguments) {
  return !arguments.empty() && IsHostedOption(arguments[0]) &&
         std::any_of(arguments.begin(), arguments.end(), IsWindowOption);
}

// Touches no globals; the result and the first error come back in the options, and the loop stops
// at that error. A repeated option overrides the earlier one: "-speed 1 -speed 4" gives 4.
HostedOptions ParseHostedArguments(const std::vector<std::string>& arguments,
                                   const char* windowVariable) {
  HostedOptions options;
  bool windowNamed = false;
  for (std::size_t i = 0; i < arguments.size() && options.Error.empty(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    const std::string value = hasValue ? arguments[i + 1] : std::string();
    if (IsOption(argument, "root")) continue;  // -window-id, wherever it stands, wins
    if (IsOption(argument, "window-id")) {
      const std::optional<std::uint32_t> id = hasValue ? ParseWindowId(value) : std::nullopt;
      if (!id) options.Error = argument + " needs a window id (decimal or 0x-hexadecimal)";
      else options.Window = *id;
      windowNamed = true;
      // Steps over the value, so that the next round does not take it for an option. The other
      // options with a value do the same.
      ++i;
    } else if (IsOption(argument, "speed")) {
      const std::optional<int> speed = hasValue ? ParseSmallNumber(value) : std::nullopt;
      if (!speed || *speed < 0 || *speed > 5) options.Error = argument + " needs a number from 0 to 5";
      else options.Speed = speed;
      ++i;
    } else if (IsOption(argument, "size")) {
      const std::optional<int> size = hasValue ? ParseSmallNumber(value) : std::nullopt;
      if (!size || (*size != 4 && *size != 5)) options.Error = argument + " needs 4 or 5";
      else options.BoardSize = size;
      ++i;
    } else {
      options.Error = "unknown option " + argument;
    }
  }
  // The variable counts only when no -window-id was given. Null and empty both mean unset and
  // leave the default window, but a set value that cannot be read is an error.
  if (options.Error.empty() && !windowNamed && windowVariable != nullptr && *windowVariable) {
    const std::optional<std::uint32_t> id = ParseWindowId(windowVariable);
    if (!id) options.Error = std::string("XSCREENSAVER_WINDOW is not a window id: ") + windowVariable;
    else options.Window = *id;
  }
  return options;
}

// Hosted and Idle are not reset here; they are filled only when their own mode is recognised, so
// read them only after checking RunMode.
void ParseCommandLine(const std::vector<std::string>& arguments) {
  CallerWindow = 0;
  HostWindow = 0;
  CommandLineError.clear();
  if (arguments.empty()) {
    RunMode = rmDefault;
    return;
  }
  if (IsHostedCommandLine(arguments)) {
    RunMode = rmHosted;
    // The mode stays rmHosted even if an option is wrong, so whoever runs this mode has to look at
    // Hosted.Error.
    Hosted = ParseHostedArguments(arguments, std::getenv("XSCREENSAVER_WINDOW"));
    return;
  }
  const std::string& first = arguments[0];
  // Must come before the one-letter switches: there "-h" would turn into "H", match nothing and
  // start the saver.
  if (first == "--help" || first == "-h") {
    RunMode = rmHelp;
    return;
  }
  if (first == "--version") {
    RunMode = rmVersion;
    return;
  }
  if (ParseIdleOptions(arguments)) {
    if (!CommandLineError.empty()) RunMode = rmUnknownOption;
    return;
  }
  // Stops mistyped long options before the first character is stripped; "--foo" would otherwise
  // become "-FOO" and start the saver.
  if (IsLongOption(first)) {
    RunMode = rmUnknownOption;
    CommandLineError = IsHostedOption(first)
                           ? first + " belongs to the hosted mode: give -root or -window-id too"
                           : "unknown option " + first + " (varnok-puzzle --help lists the options)";
    return;
  }
  std::string rest = WithoutFirstCharacter(first);
  for (char& ch : rest) ch = UpperAscii(ch);

  // Only the first letter counts here, so "/c:1234" also opens the settings. "A" and "P" must
  // match whole and need a window argument; without one they fall through to the saver, as "/s"
  // does.
  if (!rest.empty() && rest[0] == 'C') {
    RunMode = rmConfigure;
    CallerWindow = System().ForegroundWindow();
  } else if (rest == "A" && arguments.size() >= 2) {
    RunMode = rmChangePassword;
    ReadHostWindow(arguments[1]);
  } else if (rest == "P" && arguments.size() >= 2) {
    RunMode = rmPreview;
    ReadHostWindow(arguments[1]);
  } else {
    RunMode = rmSaver;
    CallerWindow = System().ForegroundWindow();
  }
}

std::string VersionText() { return std::string("varnok-puzzle ") + VARNOK_VERSION; }

// The ranges and defaults in this text are written by hand, so a change to the limits in
// ParseHostedArguments or ParseIdleOptions has to be repeated here.
std::string UsageText(const std::string& storePlace) {
  return "Usage: varnok-puzzle [/c | /s | /p WINDOW | /a WINDOW]\n"
         "       varnok-puzzle -root [-window-id ID] [-speed N] [-size 4|5]\n"
         "       varnok-puzzle --idle [SECONDS] | --idle-autostart on [SECONDS] | off\n"
         "       varnok-puzzle --help | --version\n"
         "A sliding-tile picture puzzle that solves itself: a screen saver and a game.\n"
         "\n"
         "Run modes (the first argument; its case does not matter, - may stand for /):\n"
         "  (none), /c      the settings dialog: speed, board size, sound, language\n"
         "  /s              the full-screen saver on every monitor\n"
         "  /p WINDOW       preview: does nothing and ends\n"
         "  /a WINDOW       change the saver password (no such service here: ends)\n"
         "\n"
         "Hosted mode, for XScreenSaver (options in any order, one or two dashes):\n"
         "  -root           the window in XSCREENSAVER_WINDOW, or the root window\n"
         "  -window-id ID   the window ID (decimal or 0x-hexadecimal)\n"
         "  -speed N        solving speed for this run, 0 (1 move/s) to 5 (25 moves/s)\n"
         "  -size 4|5       board size for this run\n"
         "  No game and no input there: the daemon ends the program.\n"
         "\n"
         "Starting on idle, where nothing else starts screen savers:\n"
         "  --idle [SECONDS]   stay running; after SECONDS without input (600 if not\n"
         "                     given) run the saver (/s); ends at logout\n"
         "  --idle-autostart on [SECONDS] | off\n"
         "                     start --idle at each login, or no longer\n"
         "\n"
         "Keys of the saver (/s):\n"
         "  H               play the game\n"
         "  any other key   leave; so do a click and moving the mouse\n"
         "Keys of the game (slide a tile with a left click beside the empty cell):\n"
         "  H               new game\n"
         "  A               back to the saver\n"
         "  T               the top five of the board size\n"
         "  Esc             leave\n"
         "\n"
         "Settings and top scores: " +
         (storePlace.empty() ? std::string("(no home folder: not kept)") : storePlace) + "\n";
}

void ChangePassword() {
  SystemServices& system = System();
  std::unique_ptr<PasswordLibrary> library =
      system.LoadPasswordLibrary(SystemLibraryPath(system, "MPR.DLL"));
  // Does nothing when the library cannot be loaded or lacks the function. HostWindow is passed on
  // as set by ReadHostWindow, so the command line must have been parsed before.
  if (library && library->HasPwdChangePassword()) library->PwdChangePassword("SCRSAVE", HostWindow);
}

// Writes an answer the user asked for on stdout. When it cannot be written (a full
// disk, a closed terminal) the run fails and says so, rather than ending as if answered.
static int PrintAnswer(const std::string& text) {
  // The flush belongs to the test because fputs may only fill the buffer; a full disk often shows
  // up only when the buffer is written out.
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "varnok-puzzle: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

// The value is the exit status: 0 for done, 1 for an answer that could not be written, 2 for a bad
// command line. An empty result means the mode is not dealt with here and the caller must carry
// on.
std::optional<int> RunWithoutWindow(const std::string& storePlace) {
  switch (RunMode) {
    case rmHelp:
      return PrintAnswer(UsageText(storePlace));
    case rmVersion:
      return PrintAnswer(VersionText() + "\n");
    case rmUnknownOption:
      std::fprintf(stderr, "varnok-puzzle: %s\n", CommandLineError.c_str());
      return 2;
    case rmPreview:
      return 0;  // nothing is drawn into the preview window
    case rmChangePassword:
      if (HostWindow != 0) ChangePassword();
      return 0;
    default:
      return std::nullopt;
  }
}
