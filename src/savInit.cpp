/*
 * Sorts the program's arguments into a run mode and the globals that the mode works with.
 * ParseCommandLine first looks for the hosted options, whose values are read strictly and whose
 * faults end up as text in Hosted.Error. Any other first argument loses its leading character and
 * is matched by letter, with a second argument read by ReadHostWindow, where unreadable text
 * becomes 0. ChangePassword passes on HostWindow, so the command line must have been parsed before
 * it.
 */
#include "savInit.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

int RunMode = 0;
WindowHandle HostWindow = 0;
WindowHandle CallerWindow = 0;
// Filled in hosted mode alone; a Window of 0 makes RunHosted draw in the root window.
HostedOptions Hosted;

namespace {

char UpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The length in bytes that a UTF-8 lead byte announces; 1 for a plain or stray byte.
std::size_t Utf8Length(unsigned char lead) {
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
  // Counts the continuation bytes really present, so a character cut short takes no plain letter
  // with it. For "–c" the lead byte 0xE2 announces 3, two continuation bytes follow, and "c" is
  // left.
  std::size_t length = 1;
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
  // A letter is refused in decimal here: "a" gives 10, which is not below base 10.
  return value < base ? value : -1;
}

}  // namespace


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
  // A sign or "$" without digits is not a number.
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
  // The decimal limit lets 2147483648 through because its negative is a valid 32-bit value; the
  // positive one is refused next.
  std::int64_t result = negative ? -magnitude : magnitude;
  if (base == 10 && result > std::numeric_limits<std::int32_t>::max()) return false;
  // The 32-bit pattern is taken as signed: "$FFFFFFFF" becomes -1.
  if (base == 16) result = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  value = static_cast<int>(result);
  return true;
}

void ReadHostWindow(const std::string& argument) {
  int value = 0;
  HostWindow = TryStrToInt(argument, value) ? value : 0;
}

namespace {

// "-name" or "--name".
bool IsOption(const std::string& argument, const char* name) {
  return argument == std::string("-") + name || argument == std::string("--") + name;
}

// The whole text must be digits with at most a minus sign: "4x", "+4" and " 4" give nothing.
std::optional<int> ParseSmallNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// Reads into 64 bits, so 0x100000000 is parsed and then refused by the range check. Zero is
// refused too, since it would stand for the root window. A bare "0x" counts as decimal and fails
// at the "x".
std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (error != std::errc() || stop != end || begin == end) return std::nullopt;
  if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool IsHostedModeArgument(const std::string& argument) {
  return IsOption(argument, "root") || IsOption(argument, "window-id");
}

// Stops at the first error; a repeated option overrides the earlier one. Each option with a value
// also consumes the next argument: in "-root -speed 3" the 3 is never looked at as an option.
HostedOptions ParseHostedArguments(const std::vector<std::string>& arguments,
                                   const char* windowVariable) {
  HostedOptions options;
  bool windowNamed = false;
  for (std::size_t i = 0; i < arguments.size() && options.Error.empty(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    const std::string value = hasValue ? arguments[i + 1] : std::string();
    if (i == 0 && IsOption(argument, "root")) continue;
    if (i == 0 && IsOption(argument, "window-id")) {
      const std::optional<std::uint32_t> id = hasValue ? ParseWindowId(value) : std::nullopt;
      if (!id) options.Error = argument + " needs a window id (decimal or 0x-hexadecimal)";
      else options.Window = *id;
      windowNamed = true;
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
  // With -root no window has been named, so a non-empty variable decides; an explicit -window-id
  // takes precedence over it.
  if (options.Error.empty() && !windowNamed && windowVariable != nullptr && *windowVariable) {
    const std::optional<std::uint32_t> id = ParseWindowId(windowVariable);
    if (!id) options.Error = std::string("XSCREENSAVER_WINDOW is not a window id: ") + windowVariable;
    else options.Window = *id;
  }
  return options;
}

void ParseCommandLine(const std::vector<std::string>& arguments) {
  CallerWindow = 0;
  HostWindow = 0;
  if (arguments.empty()) {
    RunMode = rmDefault;
    return;
  }
  // Must come before the letter matching, which would take "-root" for "ROOT" and start the saver.
  if (IsHostedModeArgument(arguments[0])) {
    RunMode = rmHosted;
    Hosted = ParseHostedArguments(arguments, std::getenv("XSCREENSAVER_WINDOW"));
    return;
  }
  std::string rest = WithoutFirstCharacter(arguments[0]);
  for (char& ch : rest) ch = UpperAscii(ch);

  // Only the first letter counts here, so text may follow the C; A and P must stand alone and have
  // a second argument. "/p" without a window therefore runs the saver.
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
    // Noted now, while the caller is still in front; RunSaver brings this window back at its end.
    CallerWindow = System().ForegroundWindow();
  }
}

void ChangePassword() {
  SystemServices& system = System();
  std::unique_ptr<PasswordLibrary> library =
      system.LoadPasswordLibrary(SystemLibraryPath(system, "MPR.DLL"));
  // Without the library or its function nothing happens. The library object lives until the call
  // has returned.
  if (library && library->HasPwdChangePassword()) library->PwdChangePassword("SCRSAVE", HostWindow);
}
