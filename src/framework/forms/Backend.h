#pragma once
// What a back end of the forms framework provides: a native peer for every control, made
// when the control is made. The Qt back end lives in forms/qt/, a display-less one for
// tests in forms/null/; a program links exactly one of them.

#include <cstdint>
#include <memory>
#include <string>

#include "forms/Bitmaps.h"
#include "forms/Controls.h"
#include "forms/Timers.h"

class TForm;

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
  // The form's ModalResult was set during ShowModal.
  virtual void EndModal() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  virtual std::intptr_t Handle() const { return 0; }
};

// Made by the linked back end for a control under construction: the peer must not read
// the control's kind-specific properties yet; they follow through Changed.
std::unique_ptr<TControlPeer> CreatePeer(TControl& control);
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form);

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
