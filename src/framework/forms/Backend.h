#pragma once
// The contract between the forms framework and its back ends: every entry point a back
// end provides, in one place. A program links exactly one back end (src/backends: qt,
// win32, null); the framework and the forms above it never know which.
//
// How a property reaches the screen: a control's setter stores the value in the framework
// object, then calls TControl::Changed(TProperty), which calls its peer's Changed; the
// peer reads the new value back from the control and shows it. A peer is made while its
// control is being constructed and must not read the kind's own properties until they
// follow through Changed. The user's input goes the other way: a peer calls its control
// (Click, SetText, SetItemIndex ...), and a form's peer reports what the user asked of
// the window (TForm::EscapePressed, ReturnPressed, CloseRequested); the framework's rules
// decide what follows.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "forms/Bitmaps.h"
#include "forms/Graphics.h"
#include "forms/Property.h"
#include "forms/Screen.h"
#include "platform/SoundOutput.h"

class TControl;
class TForm;
class TTimer;

// ---- Controls and forms --------------------------------------------------------------

class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  // The control's property changed: show its new value.
  virtual void Changed(TProperty what) = 0;
  // Width in pixels of `text` in the control's font.
  virtual int TextWidth(const std::string& text) const = 0;
  virtual void SetFocus() = 0;
  virtual void Repaint() = 0;
  virtual void RepaintRect(const TRect& /*area*/) { Repaint(); }
  virtual void Invalidate() { Repaint(); }
  // The size of the control's caption as it shows it: what an auto-sized text takes.
  virtual TSize CaptionExtent() const { return {}; }
};

class TFormPeer : public TControlPeer {
 public:
  // Shows the form modally; returns once the form's ModalResult is set (EndModal).
  virtual void ShowModal() = 0;
  // The form's ModalResult was set: ends a modal showing, hides a form shown modelessly.
  virtual void EndModal() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The program's Close(): the same as the system's close, which asks
  // TForm::CloseRequested and takes the window off the screen when it answers true.
  virtual void Close() = 0;
  virtual std::intptr_t Handle() const { return 0; }
};

std::unique_ptr<TControlPeer> CreatePeer(TControl& control);
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form);

// ---- Bitmaps, timers, the screen -------------------------------------------------------

// The program's bitmap resource `name` (TBitmap::LoadFromResourceName), scaled smoothly
// to `size` where that is given and differs; null when there is none.
std::shared_ptr<TBitmapPeer> LoadBitmapPeer(const std::string& name, bool keepColourTable,
                                            TSize size = {});

// Runs a timer: calls its Tick every Interval milliseconds on the window's thread while
// it is Enabled. Told when either changes.
class TTimerPeer {
 public:
  virtual ~TTimerPeer() = default;
  virtual void Changed() = 0;
};
std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer);

// The monitors, asked of the system at each call (forms/Screen.h).
TScreen Screen();

// ---- The application, its message boxes and resources ---------------------------------
// Declared for the forms in forms/Dialogs.h, forms/Resources.h and
// forms/DefaultSoundOutput.h; listed here with the rest of the contract.

const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);
void SetBusyCursor(bool busy);
void ShowInformationBox(TForm* owner, const std::string& text);
void ShowErrorBox(TForm* owner, const std::string& message);
std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name);
SoundOutput& DefaultSoundOutput();

// ---- Threads ----------------------------------------------------------------------------
// A back end that runs TThread (forms/TThread.cpp) carries a worker's synchronised calls
// to the window's thread: the functions of namespace thread_calls in forms/TThreadCalls.h.
// The display-less back end runs no threads and has a TThread of its own instead.
