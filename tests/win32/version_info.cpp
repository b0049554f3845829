// Prints a Windows program's version strings as Explorer's Details tab reads them:
// GetFileVersionInfo and VerQueryValue, in the first language the file lists, one
// "Name=value" line each (UTF-8), "Name=" for a string the file lacks.
// Usage: version_info <file, a Windows path>. Exit codes: 0, 1 no version information,
// 2 usage.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: version_info FILE\n");
    return 2;
  }
  const DWORD size = GetFileVersionInfoSizeW(argv[1], nullptr);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, data.data())) {
    std::fprintf(stderr, "version_info: no version information\n");
    return 1;
  }
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    std::fprintf(stderr, "version_info: no translation listed\n");
    return 1;
  }
  wchar_t block[40];
  swprintf(block, 40, L"\\StringFileInfo\\%04x%04x\\", translations->language,
           translations->codePage);
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion",
                              L"LegalCopyright", L"ProductName", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(block) + name;
    const bool found = VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value),
                                      &chars) && value != nullptr;
    std::printf("%s=%s\n", Utf8(name).c_str(), found ? Utf8(value).c_str() : "");
  }
  return 0;
}
