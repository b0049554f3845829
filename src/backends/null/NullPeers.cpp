/*
 * Implements the framework's back-end interface in memory. The factory functions hand out peers
 * that note focus, repaints, showing state and live timers in this file's variables, and the
 * NullForms functions let a test read those notes or put its own answers in. Modal showings and
 * information boxes run their script on the caller's stack, so everything happens in the order of
 * the calls. Pictures and sounds are read from disk on first use and kept. Only that store has a
 * lock; the other shared variables expect a single thread.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "forms/Backend.h"
#include "forms/Timers.h"
#include "forms/Dialogs.h"
#include "forms/Grids.h"
#include "forms/Resources.h"
#include "null/NullForms.h"
#include "forms/DefaultSoundOutput.h"

namespace {

std::function<void(TForm&)> modalScript;
TControl* focused = nullptr;
std::string applicationTitle;
std::vector<std::string> errorBoxes;
std::vector<std::string> informationBoxes;
std::function<void(const std::string&)> informationBoxScript;
TScreen screen{{{0, 0, 1024, 768}, 24}, {0, 0, 1024, 768}, {{{0, 0, 1024, 768}, 24}}};
// Pointers without ownership: a timer's peer enters it here when made and takes it out when
// destroyed, which also gives TickTimers its order.
std::vector<TTimer*> timers;
std::map<const TControl*, int> repaints;

// Counts characters by leaving out UTF-8 continuation bytes, whose top bits are 10. The letter é
// is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, so the result is 1.
std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class NullControlPeer : public TControlPeer {
 public:
  explicit NullControlPeer(TControl& control) : control_(control) {}
  ~NullControlPeer() override {
    // Without this FocusedControl would go on returning a pointer to a control whose peer is gone.
    if (focused == &control_) focused = nullptr;
  }
  void Changed(TProperty) override {}
  int TextWidth(const std::string& text) const override {
    return NullForms::kCharWidth * static_cast<int>(Utf8Length(text));
  }
  void SetFocus() override { focused = &control_; }
  void Repaint() override { ++repaints[&control_]; }
  void RepaintRect(const TRect&) override { ++repaints[&control_]; }
  void Invalidate() override { ++repaints[&control_]; }
  // The longest line and the number of lines, at the fixed metrics.
  TSize CaptionExtent() const override {
    int longest = 0;
    int lines = 0;
    std::size_t start = 0;
    const std::string& caption = control_.Caption();
    // The comparison includes the end of the text, so an empty caption still counts as one line
    // and a trailing \r adds an empty one. For "ab\rcde" the lines measure 14 and 21 pixels,
    // giving a width of 21 and twice the font height.
    while (start <= caption.size()) {
      std::size_t end = caption.find('\r', start);
      if (end == std::string::npos) end = caption.size();
      longest = std::max(longest, TextWidth(caption.substr(start, end - start)));
      ++lines;
      start = end + 1;
    }
    return {longest, lines * control_.Font().Height};
  }

 private:
  TControl& control_;
};

class NullBitmapPeer final : public TBitmapPeer {
 public:
  NullBitmapPeer(std::string name, TSize size) : name_(std::move(name)), size_(size) {}
  TSize Size() const override { return size_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  TSize size_;
};

class NullTimerPeer final : public TTimerPeer {
 public:
  explicit NullTimerPeer(TTimer& timer) : timer_(timer) { timers.push_back(&timer_); }
  ~NullTimerPeer() override { std::erase(timers, &timer_); }
  void Changed() override {}

 private:
  TTimer& timer_;
};

std::string Colour(TColor colour) {
  char text[8];
  // The mask keeps six hex digits, so the hash sign, the digits and the terminating zero fill the
  // eight bytes exactly. Without it a colour with a high byte set would need eight digits and be
  // cut short.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

std::string Box(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width) +
         "," + std::to_string(r.Height);
}

class NullCanvas final : public TCanvas {
 public:
  // One line for each drawing call, in call order; Paint returns this list.
  std::vector<std::string> calls;
  void FillRect(const TRect& rect) override {
    calls.push_back("fill " + Box(rect) + " " + Colour(Brush.Color));
  }
  void FrameRect(const TRect& rect) override {
    calls.push_back("frame " + Box(rect) + " " + Colour(Brush.Color));
  }
  void Draw(int x, int y, const TBitmap& bitmap) override {
    // The cast holds because LoadBitmapPeer makes only this type of bitmap peer. A bitmap without
    // a peer is still recorded, as "(empty)".
    const auto* peer = static_cast<const NullBitmapPeer*>(bitmap.Peer());
    calls.push_back("draw " + std::to_string(x) + "," + std::to_string(y) + " " +
                    (peer != nullptr ? peer->Name() : std::string("(empty)")));
  }
};

class NullFormPeer final : public TFormPeer {
 public:
  explicit NullFormPeer(TForm& form) : form_(form), control_(form) {}

  bool showing = false;

  void Changed(TProperty what) override { control_.Changed(what); }
  int TextWidth(const std::string& text) const override { return control_.TextWidth(text); }
  void SetFocus() override { control_.SetFocus(); }
  void Repaint() override { control_.Repaint(); }
  void RepaintRect(const TRect& area) override { control_.RepaintRect(area); }
  void Invalidate() override { control_.Invalidate(); }

  // Returns as soon as the script does, since there is no event loop. The earlier flag is put back
  // at the end: a form that was already showing stays so even if the script ended the modal
  // showing, and one that was hidden is hidden again even if the script did nothing.
  void ShowModal() override {
    const bool wasShowing = showing;
    Show();
    if (modalScript) modalScript(form_);
    showing = wasShowing;
  }
  void EndModal() override { showing = false; }
  void Show() override {
    showing = true;
    // The focus is set before OnShow runs, so a handler that moves it has the last word.
    if (form_.ActiveControl != nullptr) form_.ActiveControl->SetFocus();
    if (form_.OnShow) form_.OnShow();
  }
  void Hide() override { showing = false; }
  // The close box and Close() alike: the form's rules decide.
  void Close() override {
    if (form_.CloseRequested()) showing = false;
  }

 private:
  TForm& form_;
  NullControlPeer control_;
};

}  // namespace

namespace NullForms {

void SetModalScript(std::function<void(TForm&)> script) { modalScript = std::move(script); }
TControl* FocusedControl() { return focused; }
void ClickCloseBox(TForm& form) { form.FormPeer().Close(); }
bool Showing(const TForm& form) {
  // The cast relies on CreateFormPeer making no other type of form peer.
  return static_cast<const NullFormPeer&>(form.FormPeer()).showing;
}
// The exchange empties the list while returning it, so each message is handed out once.
std::vector<std::string> TakeErrorBoxes() { return std::exchange(errorBoxes, {}); }
std::vector<std::string> TakeInformationBoxes() { return std::exchange(informationBoxes, {}); }
void SetInformationBoxScript(std::function<void(const std::string&)> script) {
  informationBoxScript = std::move(script);
}

void SetScreen(const TScreen& value) { screen = value; }

void TickTimers() {
  const std::vector<TTimer*> now = timers;  // a tick may make or free timers
  // Walks the copy but asks the live list before each tick. With timers A, B and C, if A's tick
  // frees B, B is skipped and C still ticks; a timer made during the round waits for the next one.
  for (TTimer* timer : now)
    if (std::find(timers.begin(), timers.end(), timer) != timers.end()) timer->Tick();
}

int RepaintCount(const TControl& control) {
  const auto found = repaints.find(&control);
  return found != repaints.end() ? found->second : 0;
}

std::vector<std::string> Paint(TControl& control) {
  NullCanvas canvas;
  if (control.Kind() == TControl::TKind::DrawGrid) {
    auto& grid = static_cast<TDrawGrid&>(control);
    const TRect client = grid.ClientRect();
    // The area starts at 0,0 whatever the client rectangle's own offset is, so the recorded
    // coordinates count from the corner of the client area. Kinds without a branch here give an
    // empty list.
    grid.PaintArea(canvas, {0, 0, client.Width, client.Height});
  } else if (control.Kind() == TControl::TKind::Form) {
    auto& form = static_cast<TForm&>(control);
    canvas.Brush.Color = form.Color();
    canvas.FillRect({0, 0, form.Width(), form.Height()});
    if (form.OnPaint) form.OnPaint(canvas);
  } else if (control.Kind() == TControl::TKind::Image) {
    canvas.Draw(0, 0, static_cast<TImage&>(control).Picture().Bitmap);
  }
  return canvas.calls;
}

}  // namespace NullForms

const std::string& ApplicationTitle() { return applicationTitle; }
void SetApplicationTitle(const std::string& title) { applicationTitle = title; }
void SetBusyCursor(bool) {}
void ShowErrorBox(TForm*, const std::string& message) { errorBoxes.push_back(message); }
void ShowInformationBox(TForm*, const std::string& text) {
  // Recorded before the script runs, so a script that takes the boxes already finds this one.
  informationBoxes.push_back(text);
  if (informationBoxScript) informationBoxScript(text);
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  return std::make_unique<NullFormPeer>(form);
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  return std::make_unique<NullControlPeer>(control);
}

std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<NullTimerPeer>(timer);
}

TScreen Screen() { return screen; }

// The size from the resource's bitmap header: width and height, little-endian, at bytes
// 18 and 22 (a negative height is a top-down bitmap).
std::shared_ptr<TBitmapPeer> LoadBitmapPeer(const std::string& name, bool, TSize scaled) {
  const std::span<const std::uint8_t> bytes = ResourceBytes("pictures", name);
  // The height's last byte is at 25, so 26 bytes are the least that can be read. A resource that
  // was not found comes as an empty span and ends here too, with a null peer.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const auto word = [&bytes](std::size_t at) {
    // The top byte is widened to unsigned first, because shifting a value of 80 hex or more by 24
    // would overflow a signed int. The bytes F0 FF FF FF give -16, which becomes a height of 16
    // below.
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  };
  const std::int32_t height = word(22);
  const TSize size{word(18), height < 0 ? -height : height};
  // A requested size counts only if both its sides are positive; otherwise the size in the file is
  // used.
  return std::make_shared<NullBitmapPeer>(name, scaled.Width > 0 && scaled.Height > 0 ? scaled : size);
}

#ifndef VARNOK_RESOURCES_DIR
#define VARNOK_RESOURCES_DIR "resources"
#endif

// The resources straight from the source tree's files: resources/<folder>/<name>.<kind>.
std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<std::uint8_t>> loaded;
  // Held through lookup and loading, so two threads asking for the same name cannot both change
  // the map.
  const std::lock_guard lock(mutex);
  const std::string key = std::string(folder) + "/" + std::string(name);
  auto found = loaded.find(key);
  if (found == loaded.end()) {
    std::vector<std::uint8_t> bytes;
    // The first file that opens wins, so a .wav hides a .bmp of the same name.
    for (const char* extension : {".wav", ".bmp"}) {
      std::ifstream file(std::filesystem::path(VARNOK_RESOURCES_DIR) / (key + extension),
                         std::ios::binary);
      if (file) {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        break;
      }
    }
    // A name without a file is stored as an empty entry, so the disk is not searched for it again.
    // Map nodes stay in place and no entry is removed or changed later, which keeps the returned
    // spans valid.
    found = loaded.emplace(key, std::move(bytes)).first;
  }
  return found->second;
}

// No audio here: no device, and nothing plays.
SoundOutput& DefaultSoundOutput() {
  class Silence final : public SoundOutput {
   public:
    bool HasDevice() override { return false; }
    bool Play(std::span<const std::uint8_t>, std::uint16_t) override { return false; }
    void Stop() override {}
  };
  static Silence silence;
  return silence;
}
