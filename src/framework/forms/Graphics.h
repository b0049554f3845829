#pragma once
// The plain values of the forms framework: rectangles, colours, fonts, cursors.

#include <cstdint>
#include <string>

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }   // one past the last column
  int Bottom() const { return Top + Height; }  // one past the last row
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TRect&) const = default;
};

// The part two rectangles share; empty (0 x 0) when they do not meet.
inline TRect Intersect(const TRect& a, const TRect& b) {
  const int left = a.Left > b.Left ? a.Left : b.Left;
  const int top = a.Top > b.Top ? a.Top : b.Top;
  const int right = a.Right() < b.Right() ? a.Right() : b.Right();
  const int bottom = a.Bottom() < b.Bottom() ? a.Bottom() : b.Bottom();
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// 0x00BBGGRR, as the Windows colour word.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clAqua = 0xFFFF00;
// The system's colours for text on windows and for the face of dialogs.
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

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

// The keys and buttons held during a mouse or key event, as flag bits.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;

// Virtual-key codes, as the Windows keyboard reports them: a letter or a digit is its
// upper-case character's code ('H' is 72); these are the others the forms name.
inline constexpr int vkShift = 0x10;
inline constexpr int vkControl = 0x11;
inline constexpr int vkMenu = 0x12;  // Alt
inline constexpr int vkEscape = 0x1B;

// The modal results the forms use.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
