// The Win32 back end's bitmaps, canvas and timers: GDI bitmaps from the program's
// bitmap resources, drawn with BitBlt from a memory device context; timers of SetTimer.

#include <map>
#include <memory>
#include <string>

#include "forms/Backend.h"
#include "forms/Timers.h"
#include "win32/Win32Graphics.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

class Win32BitmapPeer final : public TBitmapPeer {
 public:
  explicit Win32BitmapPeer(HBITMAP bitmap) : bitmap_(bitmap) {
    BITMAP info{};
    GetObjectW(bitmap_, sizeof info, &info);
    size_ = {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
  }
  ~Win32BitmapPeer() override { DeleteObject(bitmap_); }
  TSize Size() const override { return size_; }
  HBITMAP Handle() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
  TSize size_;
};

// Timers by their SetTimer id, for the procedure that the system calls.
std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = Timers().find(id);
  if (found != Timers().end()) found->second->Tick();
}

class Win32TimerPeer final : public TTimerPeer {
 public:
  explicit Win32TimerPeer(TTimer& timer) : timer_(timer) { Changed(); }
  ~Win32TimerPeer() override { Stop(); }
  void Changed() override {
    Stop();
    if (!timer_.Enabled() || timer_.Interval() <= 0) return;
    id_ = SetTimer(nullptr, 0, static_cast<UINT>(timer_.Interval()), TimerProc);
    if (id_ != 0) Timers()[id_] = &timer_;
  }

 private:
  void Stop() {
    if (id_ == 0) return;
    KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
  }
  TTimer& timer_;
  UINT_PTR id_ = 0;
};

COLORREF Colour(TColor colour) { return static_cast<COLORREF>(colour & 0xFFFFFF); }

}  // namespace

// --- Bitmaps ---------------------------------------------------------------------------

// With the colour table kept the bitmap is a DIB section with the resource's own
// palette; otherwise the system converts it to the display's format.
std::shared_ptr<TBitmapPeer> LoadBitmapPeer(const std::string& name, bool keepColourTable,
                                            TSize size) {
  HANDLE bitmap = LoadImageW(GetModuleHandleW(nullptr), Widen(name).c_str(), IMAGE_BITMAP,
                             size.Width, size.Height, keepColourTable ? LR_CREATEDIBSECTION : 0);
  if (bitmap == nullptr) return nullptr;
  return std::make_shared<Win32BitmapPeer>(static_cast<HBITMAP>(bitmap));
}

// --- Canvas ----------------------------------------------------------------------------

void Win32Canvas::FillRect(const TRect& rect) {
  const RECT r{rect.Left, rect.Top, rect.Right(), rect.Bottom()};
  HBRUSH brush = CreateSolidBrush(Colour(Brush.Color));
  ::FillRect(dc_, &r, brush);
  DeleteObject(brush);
}

void Win32Canvas::FrameRect(const TRect& rect) {
  const RECT r{rect.Left, rect.Top, rect.Right(), rect.Bottom()};
  HBRUSH brush = CreateSolidBrush(Colour(Brush.Color));
  ::FrameRect(dc_, &r, brush);
  DeleteObject(brush);
}

void Win32Canvas::Draw(int x, int y, const TBitmap& bitmap) {
  const auto* peer = static_cast<const Win32BitmapPeer*>(bitmap.Peer());
  if (peer == nullptr) return;
  HDC memory = CreateCompatibleDC(dc_);
  HGDIOBJ previous = SelectObject(memory, peer->Handle());
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

// --- Timers ----------------------------------------------------------------------------

std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<Win32TimerPeer>(timer);
}
