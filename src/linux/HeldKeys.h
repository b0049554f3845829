#pragma once
// A held key on X11: one release, when it comes up.

// Asks the X server to report a held key as repeated presses with one release when it
// comes up (XKB's detectable auto-repeat, a flag of this program's connection). Without
// it the server sends a release and a press for every repeat, and Qt does not mark all
// of those releases as auto-repeat. False off X11 or when the server refuses.
bool EnableDetectableAutoRepeat();
