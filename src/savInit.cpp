#include "savInit.h"

#include <cstdint>
#include <limits>

int RunMode = 0;
WindowHandle HostWindow = 0;
WindowHandle CallerWindow = 0;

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
  if (i >= text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Hexadecimal text may spell any 32-bit pattern; decimal text must fit the signed range.
    const std::int64_t limit = base == 16 ? std::int64_t{0xFFFFFFFF} : std::int64_t{1} << 31;
    if (magnitude > limit) return false;
  }
  std::int64_t result = negative ? -magnitude : magnitude;
  if (base == 10 && result > std::numeric_limits<std::int32_t>::max()) return false;
  if (base == 16) result = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  value = static_cast<int>(result);
  return true;
}

void ReadHostWindow(const std::string& argument) {
  int value = 0;
  HostWindow = TryStrToInt(argument, value) ? value : 0;
}

void ParseCommandLine(const std::vector<std::string>& arguments) {
  CallerWindow = 0;
  HostWindow = 0;
  if (arguments.empty()) {
    RunMode = rmDefault;
    return;
  }
  std::string rest = WithoutFirstCharacter(arguments[0]);
  for (char& ch : rest) ch = UpperAscii(ch);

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

void ChangePassword() {
  SystemServices& system = System();
  std::unique_ptr<PasswordLibrary> library =
      system.LoadPasswordLibrary(SystemLibraryPath(system, "MPR.DLL"));
  if (library && library->HasPwdChangePassword()) library->PwdChangePassword("SCRSAVE", HostWindow);
}
