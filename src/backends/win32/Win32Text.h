#pragma once
// Text at the Win32 boundary: the program's texts are UTF-8, the system's wide calls
// take UTF-16. And the GDI fonts that show them. Declares the handle types as
// <windows.h> does, so that this header need not include it.

#include <cstdint>
#include <string>

#include "forms/Graphics.h"

struct HFONT__;
typedef HFONT__* HFONT;
struct HWND__;
typedef HWND__* HWND;

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// ---- Between the back end's own files --------------------------------------------------

// A label's line breaks: the forms write "\r", a static control breaks at "\r\n".
std::wstring LabelText(const std::string& text);

// What a font's pixel height measures. The dialogs' controls take it as the cell height
// (the ascent plus the descent), as their layout was drawn for. The static texts take it
// as the character height, the em, which is what the Qt back end gives every font: their
// glyphs and line pitch (the cell, some 1.16 em in the sans faces) are then the Linux
// program's, a 12-pixel text keeps its larger pitch beside an 11-pixel one as there,
// and their face is a scalable one, which the clock's 27 pixels need.
enum class TFontHeight : std::uint8_t { Cell, Character };

// One GDI font per framework font, height measure and DPI, kept for the program's life:
// the font's logical height in device pixels at `dpi`.
HFONT FontOf(const TFont& font, unsigned dpi, TFontHeight measure = TFontHeight::Cell);

// The width of `text` in `font` as `window` shows it at `dpi`, in logical pixels: the
// width that holds the text whole.
int TextWidthIn(HWND window, const TFont& font, unsigned dpi, const std::string& text,
                TFontHeight measure = TFontHeight::Cell);
