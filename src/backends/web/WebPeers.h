#pragma once
// The peers of the browser back end, as the loop (WebLoop.cpp) reaches them.

#include "web/WebForms.h"

namespace WebPeers {
// Hands a page event to the control, form or timer it names; false when none takes it.
bool Dispatch(const WebForms::Event& event);
// Paints the controls whose repaint was asked for with Invalidate.
void PaintInvalidated();
}  // namespace WebPeers
