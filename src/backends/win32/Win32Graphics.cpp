// The Win32 back end's bitmaps, canvas and timers: GDI bitmaps from the program's
// bitmap resources, drawn with BitBlt from a memory device context; timers of SetTimer.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "forms/Backend.h"
#include "forms/Timers.h"
#include "win32/Win32Graphics.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

TSize SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

// Copies `bitmap` whole into `target` of the device context `dc`: as it is where the
// sizes agree, else smoothly scaled.
void Blit(HDC dc, const TRect& target, HBITMAP bitmap, TSize size) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  if (size.Width == target.Width && size.Height == target.Height) {
    BitBlt(dc, target.Left, target.Top, target.Width, target.Height, memory, 0, 0, SRCCOPY);
  } else {
    const int mode = SetStretchBltMode(dc, HALFTONE);
    POINT origin{};
    SetBrushOrgEx(dc, 0, 0, &origin);  // as HALFTONE asks
    StretchBlt(dc, target.Left, target.Top, target.Width, target.Height, memory, 0, 0, size.Width,
               size.Height, SRCCOPY);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    SetStretchBltMode(dc, mode);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
}

// A bitmap's images: the 1x one it was loaded as, and on demand the artwork for a screen
// of a higher scale. A resource "NAME" may have a twice-sized drawing "NAME@2x": a scale
// of 2 shows it as it is, other scales above 1 a smooth reduction of it (made once for
// each size asked, and kept), scale 1 the 1x image. Without the drawing the 1x image is
// enlarged smoothly.
class Win32BitmapPeer final : public TBitmapPeer {
 public:
  Win32BitmapPeer(HBITMAP bitmap, std::wstring hiResName, bool keepColourTable)
      : bitmap_(bitmap), size_(SizeOf(bitmap)), hiResName_(std::move(hiResName)),
        keepColourTable_(keepColourTable) {}
  ~Win32BitmapPeer() override {
    DeleteObject(bitmap_);
    if (hiRes_ != nullptr) DeleteObject(hiRes_);
    for (const auto& [size, bitmap] : scaled_) DeleteObject(bitmap);
  }
  TSize Size() const override { return size_; }
  HBITMAP Handle() const { return bitmap_; }

  // Draws the image into `target`, device pixels of `dc` at a scale above 1.
  void DrawScaled(HDC dc, const TRect& target) const {
    HBITMAP source = HiRes() != nullptr ? hiRes_ : bitmap_;
    const TSize sourceSize = source == hiRes_ ? TSize{2 * size_.Width, 2 * size_.Height} : size_;
    if (sourceSize == TSize{target.Width, target.Height}) {
      Blit(dc, target, source, sourceSize);
      return;
    }
    const std::pair<int, int> key{target.Width, target.Height};
    auto found = scaled_.find(key);
    if (found == scaled_.end()) {
      HBITMAP copy = CreateCompatibleBitmap(dc, target.Width, target.Height);
      if (copy == nullptr) {
        Blit(dc, target, source, sourceSize);
        return;
      }
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ previous = SelectObject(memory, copy);
      Blit(memory, {0, 0, target.Width, target.Height}, source, sourceSize);
      SelectObject(memory, previous);
      DeleteDC(memory);
      found = scaled_.emplace(key, copy).first;
    }
    Blit(dc, target, found->second, {target.Width, target.Height});
  }

 private:
  // The twice-sized artwork, loaded on the first call; null where there is none of
  // exactly twice the size.
  HBITMAP HiRes() const {
    if (hiResLoaded_) return hiRes_;
    hiResLoaded_ = true;
    if (hiResName_.empty()) return nullptr;
    hiRes_ = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), hiResName_.c_str(),
                                             IMAGE_BITMAP, 0, 0,
                                             keepColourTable_ ? LR_CREATEDIBSECTION : 0));
    if (hiRes_ != nullptr && SizeOf(hiRes_) != TSize{2 * size_.Width, 2 * size_.Height}) {
      DeleteObject(hiRes_);
      hiRes_ = nullptr;
    }
    return hiRes_;
  }

  HBITMAP bitmap_;
  TSize size_;
  std::wstring hiResName_;
  bool keepColourTable_;
  mutable bool hiResLoaded_ = false;
  mutable HBITMAP hiRes_ = nullptr;
  mutable std::map<std::pair<int, int>, HBITMAP> scaled_;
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
  // A bitmap scaled to a size of its own (a host's window) has no high-scale artwork.
  const bool ownSize = size.Width > 0 && size.Height > 0;
  return std::make_shared<Win32BitmapPeer>(static_cast<HBITMAP>(bitmap),
                                           ownSize ? std::wstring() : Widen(HighScaleResourceName(name)),
                                           keepColourTable);
}

// --- Canvas ----------------------------------------------------------------------------

void Win32Canvas::FillRect(const TRect& rect) {
  const TRect device = scale_.ToDevice(rect);
  const RECT r{device.Left, device.Top, device.Right(), device.Bottom()};
  HBRUSH brush = CreateSolidBrush(Colour(Brush.Color));
  ::FillRect(dc_, &r, brush);
  DeleteObject(brush);
}

// At a scale above 1 the line is a logical pixel wide: the device pixels between the
// rectangle's edges and those of the rectangle one logical pixel inside it.
void Win32Canvas::FrameRect(const TRect& rect) {
  HBRUSH brush = CreateSolidBrush(Colour(Brush.Color));
  const TRect outer = scale_.ToDevice(rect);
  const TRect inner = scale_.ToDevice({rect.Left + 1, rect.Top + 1, rect.Width - 2, rect.Height - 2});
  if (scale_.Unscaled() || inner.Empty()) {
    const RECT r{outer.Left, outer.Top, outer.Right(), outer.Bottom()};
    if (scale_.Unscaled()) ::FrameRect(dc_, &r, brush);
    else ::FillRect(dc_, &r, brush);
  } else {
    const RECT bands[] = {
        {outer.Left, outer.Top, outer.Right(), inner.Top},
        {outer.Left, inner.Bottom(), outer.Right(), outer.Bottom()},
        {outer.Left, inner.Top, inner.Left, inner.Bottom()},
        {inner.Right(), inner.Top, outer.Right(), inner.Bottom()},
    };
    for (const RECT& band : bands) ::FillRect(dc_, &band, brush);
  }
  DeleteObject(brush);
}

void Win32Canvas::Draw(int x, int y, const TBitmap& bitmap) {
  const auto* peer = static_cast<const Win32BitmapPeer*>(bitmap.Peer());
  if (peer == nullptr) return;
  if (!scale_.Unscaled()) {
    peer->DrawScaled(dc_, scale_.ToDevice({x, y, bitmap.Width(), bitmap.Height()}));
    return;
  }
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
