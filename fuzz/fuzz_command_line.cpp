// The command line: every input leads to one of the five run modes of the start-up
// switches, the hosted mode (its options in any order), help, version or an unknown long
// option, and the window number is the integer conversion of the second
// argument or 0. One argument per line of the input; the program name is not included.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/SystemServices.h"
#include "cmdline/savInit.h"

namespace {

constexpr WindowHandle kForeground = 0x1234;

// A desktop with a window in front, so the tests can tell where it is captured.
class FakeSystem final : public SystemServices {
 public:
  bool IsNtFamily() const override { return true; }
  WindowHandle ForegroundWindow() const override { return kForeground; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string&) override {
    return nullptr;
  }
};

// The conversion written a second way: blanks, sign, decimal in the signed 32-bit range
// or "$" and hexadecimal of at most 32 bits (taken as the bit pattern).
std::optional<int> ReferenceStrToInt(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return std::nullopt;
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + i, end, magnitude, base);
  if (stop != end || error != std::errc()) return std::nullopt;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<int>(static_cast<std::int32_t>(bits));
  }
  if (magnitude > (std::uint64_t{1} << 31)) return std::nullopt;
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<int>(value);
}

char UpperAscii(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// The first argument less its first character: a UTF-8 lead byte takes the continuation
// bytes it announces with it; any other byte goes alone.
std::string WithoutFirstCharacter(const std::string& text) {
  if (text.empty()) return text;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const std::size_t announced = lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                : lead >= 0xF0 && lead < 0xF8 ? 4 : 1;
  std::size_t length = 1;
  while (length < announced && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    ++length;
  return text.substr(length);
}

bool NamesWindow(const std::string& argument) {
  for (const char* name : {"-root", "--root", "-window-id", "--window-id"})
    if (argument == name) return true;
  return false;
}

// The hosted mode: the first argument one of its options, and a window option anywhere.
bool SelectsHostedMode(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const std::string& first = arguments[0];
  const bool hostedFirst = NamesWindow(first) || first == "-speed" || first == "--speed" ||
                           first == "-size" || first == "--size";
  bool window = false;
  for (const std::string& argument : arguments) window = window || NamesWindow(argument);
  return hostedFirst && window;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static FakeSystem system;
  SetSystemServices(&system);
  unsetenv("XSCREENSAVER_WINDOW");  // the hosted mode's window comes from the arguments only
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  if (size > 0) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      arguments.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  // Stale values from an earlier run must not leak into this one.
  RunMode = -1;
  HostWindow = -7;
  CallerWindow = -7;
  ParseCommandLine(arguments);
  FUZZ_CHECK(RunMode >= rmDefault && RunMode <= rmIdleAutostart);
  FUZZ_CHECK(CommandLineError.empty() == (RunMode != rmUnknownOption));

  if (SelectsHostedMode(arguments)) {
    FUZZ_CHECK(RunMode == rmHosted);
    FUZZ_CHECK(HostWindow == 0 && CallerWindow == 0);
    if (Hosted.Error.empty()) {
      FUZZ_CHECK(!Hosted.Speed || (*Hosted.Speed >= 0 && *Hosted.Speed <= 5));
      FUZZ_CHECK(!Hosted.BoardSize || *Hosted.BoardSize == 4 || *Hosted.BoardSize == 5);
      bool windowNamed = false;
      for (const std::string& argument : arguments)
        windowNamed = windowNamed || (NamesWindow(argument) && argument.find("root") == std::string::npos);
      FUZZ_CHECK(!windowNamed || Hosted.Window != 0);
    }
    return 0;
  }
  FUZZ_CHECK(RunMode != rmHosted);
  if (!arguments.empty()) {
    const std::string& first = arguments[0];
    const bool help = first == "--help" || first == "-h";
    const bool version = first == "--version";
    const bool longOption = first.size() > 2 && first[0] == '-' && first[1] == '-';
    // The idle starter's options: their mode, or an error line for bad ones.
    if (first == "--idle" || first == "--idle-autostart") {
      FUZZ_CHECK(RunMode == (first == "--idle" ? rmIdle : rmIdleAutostart) || RunMode == rmUnknownOption);
      FUZZ_CHECK(!Idle.Autostart || first == "--idle-autostart");
      FUZZ_CHECK(Idle.Seconds >= 1 && Idle.Seconds <= 86400);
      return 0;
    }
    FUZZ_CHECK(help == (RunMode == rmHelp));
    FUZZ_CHECK(version == (RunMode == rmVersion));
    FUZZ_CHECK((longOption && !help && !version) == (RunMode == rmUnknownOption));
    if (help || version || longOption) {
      FUZZ_CHECK(HostWindow == 0 && CallerWindow == 0);
      return 0;
    }
  }
  if (arguments.empty()) {
    FUZZ_CHECK(RunMode == rmDefault);
  } else {
    FUZZ_CHECK(RunMode != rmDefault);
    std::string rest = WithoutFirstCharacter(arguments[0]);
    for (char& ch : rest) ch = UpperAscii(ch);
    const bool configure = !rest.empty() && rest[0] == 'C';
    FUZZ_CHECK(configure == (RunMode == rmConfigure));
    if (!configure && arguments.size() >= 2 && (rest == "A" || rest == "P"))
      FUZZ_CHECK(RunMode == (rest == "A" ? rmChangePassword : rmPreview));
    else if (!configure)
      FUZZ_CHECK(RunMode == rmSaver);
  }

  const bool readsWindow = RunMode == rmPreview || RunMode == rmChangePassword;
  FUZZ_CHECK(CallerWindow == ((RunMode == rmConfigure || RunMode == rmSaver) ? kForeground : 0));
  if (readsWindow) {
    const std::optional<int> expected = ReferenceStrToInt(arguments[1]);
    FUZZ_CHECK(HostWindow == expected.value_or(0));
  } else {
    FUZZ_CHECK(HostWindow == 0);
  }

  // The conversion on its own, for every argument: the value is assigned only on success.
  for (const std::string& argument : arguments) {
    int value = 0x5A5A5A5A;
    const bool converted = TryStrToInt(argument, value);
    const std::optional<int> expected = ReferenceStrToInt(argument);
    FUZZ_CHECK(converted == expected.has_value());
    FUZZ_CHECK(value == (converted ? *expected : 0x5A5A5A5A));
  }
  return 0;
}
