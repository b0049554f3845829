#pragma once
// The plain values of the forms framework: rectangles, colours, fonts, cursors.

#include <cstdint>
#include <string>

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }  // one past the last column
  bool operator==(const TRect&) const = default;
};

// 0x00BBGGRR, as the Windows colour word.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
// The system's colour for text on windows.
inline constexpr TColor clWindowText = 0x80000008;

// Weight as CSS counts it: 400 normal, 700 bold.
inline constexpr int fwNormal = 400;
inline constexpr int fwBold = 700;

struct TFont {
  std::string Name;  // face name as the design gives it ("MS Sans Serif", "Arial")
  int Height = 13;   // in pixels, from the top of the ascent to the bottom of the descent
  int Weight = fwNormal;
  TColor Color = clWindowText;
  bool operator==(const TFont&) const = default;
};

// The dialogs' face: "MS Sans Serif" at a height in pixels.
inline TFont DialogFont(int height) {
  return TFont{"MS Sans Serif", height, fwNormal, clWindowText};
}

enum class TCursor : std::uint8_t { crDefault, crNone };

enum class TAlignment : std::uint8_t { taLeftJustify, taCenter, taRightJustify };

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// The modal results the forms use.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
