// Texts and fonts between the framework and the system's wide calls.

#include <map>
#include <string>
#include <tuple>

#include "win32/Win32Dpi.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

// The length is passed explicitly, so no terminator is counted and NUL characters inside the text
// survive. The first call, without a buffer, returns the number of UTF-16 units and the second
// fills exactly that many. Empty text returns early because the system call treats a length of 0
// as an error.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Works in two passes like Widen. The two final null pointers are required: with CP_UTF8 the
// system call accepts no replacement character.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring LabelText(const std::string& text) {
  std::wstring wide = Widen(text);
  std::wstring out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // Only a lone "\r" gains a "\n": "a\rb" becomes "a\r\nb", while "a\r\nb" passes through the
    // else branch unchanged.
    if (wide[i] == L'\r' && (i + 1 >= wide.size() || wide[i + 1] != L'\n')) out += L"\r\n";
    else out += wide[i];
  }
  return out;
}

HFONT FontOf(const TFont& font, unsigned dpi, TFontHeight measure) {
  static std::map<std::tuple<std::string, int, int, TFontHeight, unsigned>, HFONT> fonts;
  // The key holds each font property passed to CreateFontW below. A further TFont property used
  // there must join the key, or two different fonts would share one handle. The cache owns the
  // handles, so callers must not delete them.
  const auto key = std::make_tuple(font.Name, font.Height, font.Weight, measure, dpi);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  // A positive height asks for the cell height, a negative one for the character height.
  const bool character = measure == TFontHeight::Character;
  const int height = Win32Scale(dpi).FontToDevice(font.Height);
  HFONT handle = CreateFontW(character ? -height : height, 0, 0, 0, font.Weight, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET,
                             character ? OUT_TT_PRECIS : OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             character ? ANTIALIASED_QUALITY : DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, Widen(font.Name).c_str());
  fonts.emplace(key, handle);
  return handle;
}

int TextWidthIn(HWND window, const TFont& font, unsigned dpi, const std::string& text,
                TFontHeight measure) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, FontOf(font, dpi, measure));
  const std::wstring wide = Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  // The earlier font goes back before the release, so that the cached font does not stay selected
  // in the context.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return Win32Scale(dpi).ExtentToLogical(size.cx);
}
