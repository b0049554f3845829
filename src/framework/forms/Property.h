#pragma once
// What a peer is told when one of its control's properties changes (forms/Backend.h).

#include <cstdint>

// The properties a peer is told about when they change.
enum class TProperty : std::uint8_t {
  Bounds,
  Caption,
  Font,
  Visible,
  Enabled,
  Cursor,
  Value,  // the kind's own value: an edit's text, a check box's state, a position, an index
  Style,  // the kind's settings: alignment, auto-size, default button, items, limits
  Color,  // a form's background colour
};
