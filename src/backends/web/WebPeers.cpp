// The controls and forms of the browser back end: each a page element (web_library.js)
// that shows the control's properties and posts what the user did; the forms' own
// painting, the grid and the image go to canvases through WebCanvas.

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "forms/Backend.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "forms/Timers.h"
#include "web/WebCanvas.h"
#include "web/WebForms.h"
#include "web/WebPage.h"
#include "web/WebPeers.h"

namespace {

// Gives each control, form and timer an id on the page and carries traffic both ways under that
// id. Property changes go out as vk_ calls, while posted events enter through Dispatch, which
// looks the id up and hands the event to the peer or timer. Peers enter the shared tables when
// built and leave them when destroyed. Modal forms and message boxes run the page's loop inside
// the call that opened them, so Dispatch can be re-entered while an outer handler is still on the
// stack. Invalidated controls are painted later, when the loop has nothing else to serve.
class WebPeer;
std::map<int, WebPeer*> peers;
// Bare pointers, so a peer's destructor has to take itself out. As a set it turns repeated
// requests for one control into a single paint.
std::set<WebPeer*> invalidated;
std::vector<TForm*> shownForms;  // in the order shown; the last takes the keyboard
std::map<int, TTimer*> timers;
std::vector<int> messageBoxes;  // open, the newest last
// Boxes already answered whose RunMessageBox has not yet returned. With boxes nested, an outer one
// can be answered first and waits here until the inner loop ends.
std::set<int> closedBoxes;
std::string applicationTitle;

// The numbers are a contract with the page, which gets them through vk_create. Timers use -1,
// outside this range, and a kind not listed falls back to the static text's 8.
int KindCode(TControl::TKind kind) {
  switch (kind) {
    case TControl::TKind::Form: return 0;
    case TControl::TKind::Label: return 1;
    case TControl::TKind::Button: return 2;
    case TControl::TKind::Edit: return 3;
    case TControl::TKind::CheckBox: return 4;
    case TControl::TKind::RadioGroup: return 5;
    case TControl::TKind::TrackBar: return 6;
    case TControl::TKind::Panel: return 7;
    case TControl::TKind::StaticText: return 8;
    case TControl::TKind::Image: return 9;
    case TControl::TKind::DrawGrid: return 10;
  }
  return 8;
}

class WebPeer : public TFormPeer {
 public:
  // The parent's peer must exist by now for the element to be placed inside it; otherwise the
  // element is created with parent 0. The cast holds because the factories below make only
  // WebPeers for controls.
  explicit WebPeer(TControl& control) : control_(control) {
    const TControl* parent = control.Parent();
    const int parentId = parent != nullptr && parent->Peer() != nullptr
                             ? static_cast<WebPeer*>(parent->Peer())->id_
                             : 0;
    id_ = vk_create(KindCode(control.Kind()), parentId);
    peers[id_] = this;
  }
  // The tables are cleared before the element goes. An event for this id that still waits in the
  // queue then finds no peer and is dropped by Dispatch.
  ~WebPeer() override {
    invalidated.erase(this);
    peers.erase(id_);
    if (control_.Kind() == TControl::TKind::Form)
      std::erase(shownForms, static_cast<TForm*>(&control_));
    vk_destroy(id_);
  }

  int Id() const { return id_; }
  TControl& Control() const { return control_; }

  void Changed(TProperty what) override {
    const TRect& b = control_.BoundsRect();
    switch (what) {
      case TProperty::Bounds:
        vk_bounds(id_, b.Left, b.Top, b.Width, b.Height);
        // The buttons' places are computed from the group's bounds, so they are laid out again
        // here.
        if (IsKind(TControl::TKind::RadioGroup)) ShowRadioItems();
        Repaint();
        break;
      case TProperty::Font: {
        const TFont& font = control_.Font();
        vk_font(id_, font.Name.c_str(), font.Height, font.Weight, font.Color);
        if (IsKind(TControl::TKind::RadioGroup)) ShowRadioItems();
        break;
      }
      case TProperty::Visible: vk_visible(id_, control_.Visible()); break;
      case TProperty::Enabled: vk_enabled(id_, control_.Enabled()); break;
      case TProperty::Cursor: vk_cursor(id_, control_.Cursor() == TCursor::crNone); break;
      case TProperty::Caption: vk_caption(id_, control_.Caption().c_str()); break;
      // Value and Style are not told apart: KindChanged sends the kind's whole state again.
      case TProperty::Value:
      case TProperty::Style: KindChanged(); break;
      case TProperty::Color:
        if (IsKind(TControl::TKind::Form)) {
          vk_form_colour(id_, static_cast<TForm&>(control_).Color());
          Repaint();
        }
        break;
    }
  }

  int TextWidth(const std::string& text) const override {
    const TFont& font = control_.Font();
    return vk_text_width(font.Name.c_str(), font.Height, font.Weight, text.c_str());
  }
  TSize CaptionExtent() const override {
    int longest = 0, lines = 0;
    const std::string& caption = control_.Caption();
    // The test is <= so that an empty caption still counts as one line, and a closing '\r' adds an
    // empty one. For "ab\rc" start goes 0, 3, 5 and stops past size 4: two lines, which at a font
    // height of 13 gives 26.
    for (std::size_t start = 0; start <= caption.size(); ++lines) {
      std::size_t end = caption.find('\r', start);
      if (end == std::string::npos) end = caption.size();
      longest = std::max(longest, TextWidth(caption.substr(start, end - start)));
      start = end + 1;
    }
    return {longest, lines * control_.Font().Height};
  }
  void SetFocus() override { vk_focus(id_); }
  void Repaint() override { RepaintRect({0, 0, control_.Width(), control_.Height()}); }
  // Paints at once, not at the loop's next idle moment. The drawing must stay between
  // vk_paint_begin and vk_paint_end, which name the element and the clip; an empty clip, as with a
  // control of no size, begins nothing.
  void RepaintRect(const TRect& area) override {
    if (!Paints()) return;
    const TRect clip = Intersect(area, {0, 0, control_.Width(), control_.Height()});
    if (clip.Empty()) return;
    vk_paint_begin(id_, control_.Width(), control_.Height(), clip.Left, clip.Top, clip.Width,
                   clip.Height);
    Paint(clip);
    vk_paint_end();
  }
  void Invalidate() override {
    if (Paints()) invalidated.insert(this);
  }

  // ---- Forms ----
  void ShowModal() override {
    TForm& form = AsForm();
    // Cleared before the form is shown, because OnShow runs inside ShowForm and may already call
    // EndModal. RunUntil tests the flag first, so it then returns without waiting.
    ended_ = false;
    ShowForm(true);
    WebForms::RunUntil([this] { return ended_; });
    HideForm();
    (void)form;
  }
  // For a modal form this only sets the flag; ShowModal hides the form once its loop sees it. If
  // another modal loop runs inside that one, the inner loop has to end first.
  void EndModal() override {
    ended_ = true;
    if (!AsForm().Modal()) HideForm();
  }
  void Show() override { ShowForm(false); }
  void Hide() override { HideForm(); }
  void Close() override {
    // A false answer from CloseRequested leaves the form as it is.
    if (AsForm().CloseRequested()) HideForm();
  }

  // A page event aimed at this element.
  void Take(const WebForms::Event& event) {
    // For the mouse events a is the button, b the shift state and c, d the position. evInput uses
    // a as the new value instead, so these two mean nothing there.
    const auto button = static_cast<TMouseButton>(event.a);
    const auto shift = static_cast<TShiftState>(event.b);
    switch (event.kind) {
      case WebForms::evMouseDown:
        if (IsKind(TControl::TKind::DrawGrid)) {
          auto& grid = static_cast<TDrawGrid&>(control_);
          if (grid.OnMouseDown) grid.OnMouseDown(button, shift, event.c, event.d);
        } else if (IsKind(TControl::TKind::Form) && AsForm().OnMouseDown) {
          AsForm().OnMouseDown(button, shift, event.c, event.d);
        }
        break;
      case WebForms::evMouseUp:
        if (IsKind(TControl::TKind::Form) && AsForm().OnMouseUp)
          AsForm().OnMouseUp(button, shift, event.c, event.d);
        break;
      case WebForms::evMouseMove:
        if (IsKind(TControl::TKind::Form) && AsForm().OnMouseMove)
          AsForm().OnMouseMove(shift, event.c, event.d);
        break;
      case WebForms::evClick:
        // A click may have been queued before the control was disabled, so the state is tested
        // when it is served. The cast needs evClick to come from buttons alone.
        if (control_.Enabled()) static_cast<TButton&>(control_).Click();
        break;
      case WebForms::evCloseBox: Close(); break;
      case WebForms::evInput: Input(event.a); break;
      default: break;
    }
  }

 private:
  bool IsKind(TControl::TKind kind) const { return control_.Kind() == kind; }
  TForm& AsForm() const { return static_cast<TForm&>(control_); }
  // The kinds drawn on a canvas by this code; for the others Repaint and Invalidate do nothing.
  bool Paints() const {
    return IsKind(TControl::TKind::Form) || IsKind(TControl::TKind::DrawGrid) ||
           IsKind(TControl::TKind::Image);
  }

  void Paint(const TRect& clip) {
    if (IsKind(TControl::TKind::Form)) {
      TForm& form = AsForm();
      WebCanvas canvas(0, 0);
      canvas.Brush.Color = form.Color();
      // The background goes down first, over the clip alone, and OnPaint draws on top of it.
      canvas.FillRect(clip);
      if (form.OnPaint) form.OnPaint(canvas);
    } else if (IsKind(TControl::TKind::DrawGrid)) {
      auto& grid = static_cast<TDrawGrid&>(control_);
      WebCanvas border(0, 0);
      border.Brush.Color = clBlack;
      border.FrameRect({0, 0, grid.Width(), grid.Height()});
      const TRect client = grid.ClientRect();
      // The frame was drawn in the control's coordinates, the cells are drawn in the client
      // area's. The clip is moved to match: one starting at 0 reaches PaintArea as -kBorder, its
      // size unchanged.
      WebCanvas canvas(client.Left, client.Top, {0, 0, client.Width, client.Height});
      grid.PaintArea(canvas, {clip.Left - TDrawGrid::kBorder, clip.Top - TDrawGrid::kBorder,
                              clip.Width, clip.Height});
    } else {
      WebCanvas canvas(0, 0);
      canvas.Brush.Color = clBlack;
      // Black shows wherever the bitmap does not cover the control.
      canvas.FillRect(clip);
      canvas.Draw(0, 0, static_cast<TImage&>(control_).Picture().Bitmap);
    }
  }

  void ShowForm(bool modal) {
    TForm& form = AsForm();
    vk_form_show(id_, modal, form.Position() == TPosition::poScreenCenter);
    // Erased before it is added, so a form shown again moves to the end and is never listed twice.
    std::erase(shownForms, &form);
    shownForms.push_back(&form);
    Repaint();
    if (form.ActiveControl != nullptr) form.ActiveControl->SetFocus();
    // Last, since the handler may open a modal form of its own: by now this form is listed,
    // painted and has its focus set.
    if (form.OnShow) form.OnShow();
  }
  // May run twice for one showing, as when Close hides a modal form before ShowModal does; the
  // second erase finds nothing.
  void HideForm() {
    vk_form_hide(id_);
    std::erase(shownForms, static_cast<TForm*>(&control_));
  }

  void KindChanged() {
    switch (control_.Kind()) {
      case TControl::TKind::Form: {
        const TForm& form = AsForm();
        vk_form_style(id_, form.BorderStyle() == TBorderStyle::bsNone, form.SystemMenu());
        break;
      }
      case TControl::TKind::Button:
        vk_default_button(id_, static_cast<TButton&>(control_).Default());
        break;
      case TControl::TKind::Edit: {
        const auto& edit = static_cast<TEdit&>(control_);
        vk_edit_set(id_, edit.Text().c_str(), edit.MaxLength());
        break;
      }
      case TControl::TKind::CheckBox: {
        const auto& box = static_cast<TCheckBox&>(control_);
        vk_check_set(id_, box.Checked());
        vk_align(id_, static_cast<int>(box.Alignment()));
        break;
      }
      case TControl::TKind::RadioGroup: ShowRadioItems(); break;
      case TControl::TKind::TrackBar: {
        const auto& bar = static_cast<TTrackBar&>(control_);
        vk_range_set(id_, bar.Min(), bar.Max(), bar.Position());
        break;
      }
      case TControl::TKind::Panel:
        vk_bevel(id_, static_cast<int>(static_cast<TPanel&>(control_).BevelOuter()));
        break;
      case TControl::TKind::StaticText:
        vk_align(id_, static_cast<int>(static_cast<TStaticText&>(control_).Alignment()));
        break;
      case TControl::TKind::Label:
        vk_layout_centre(id_, static_cast<TLabel&>(control_).Layout() == TTextLayout::tlCenter);
        break;
      default: break;
    }
  }

  void ShowRadioItems() {
    auto& group = static_cast<TRadioGroup&>(control_);
    const std::vector<std::string>& items = group.Items();
    // The buttons are rebuilt only when the items or the bounds differ from those last sent. A
    // mere change of choice keeps the page's buttons and sends just the index below.
    if (items != shownItems_ || control_.BoundsRect() != shownBounds_) {
      shownItems_ = items;
      shownBounds_ = control_.BoundsRect();
      vk_radio_clear(id_);
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const TRect r = group.ButtonRect(i, control_.Font().Height);
        vk_radio_item(id_, items[i].c_str(), r.Left, r.Top, r.Width, r.Height);
      }
    }
    vk_radio_index(id_, group.ItemIndex());
  }

  void Input(int value) {
    switch (control_.Kind()) {
      case TControl::TKind::Edit: {
        // The event carries no text, so it is read from the element when the event is served. The
        // page allocates it with malloc, hence free and not delete.
        char* text = vk_edit_get(id_);
        static_cast<TEdit&>(control_).TextEdited(text);
        std::free(text);
        break;
      }
      case TControl::TKind::CheckBox: static_cast<TCheckBox&>(control_).Toggled(value != 0); break;
      case TControl::TKind::TrackBar: static_cast<TTrackBar&>(control_).SetPosition(value); break;
      case TControl::TKind::RadioGroup: static_cast<TRadioGroup&>(control_).SetItemIndex(value); break;
      default: break;
    }
  }

  TControl& control_;
  int id_ = 0;
  // Set by EndModal and watched by the loop in ShowModal.
  bool ended_ = false;
  // What the page was last given, for the comparison in ShowRadioItems.
  std::vector<std::string> shownItems_;
  TRect shownBounds_;
};

class WebTimerPeer final : public TTimerPeer {
 public:
  // Timers draw their ids from vk_create too but are kept in their own table, which Dispatch
  // searches only for evTimer.
  explicit WebTimerPeer(TTimer& timer) : timer_(timer), id_(vk_create(-1, 0)) {
    timers[id_] = &timer_;
    // A timer that is already enabled when its peer is made starts here.
    Changed();
  }
  // Stopping the page's timer does not recall a tick already queued; with the entry gone, Dispatch
  // ignores that tick.
  ~WebTimerPeer() override {
    vk_timer_set(id_, 0);
    timers.erase(id_);
  }
  // 0 means stopped, so an enabled timer with an interval of 0 does not run either.
  void Changed() override { vk_timer_set(id_, timer_.Enabled() ? timer_.Interval() : 0); }

 private:
  TTimer& timer_;
  int id_;
};

// A message box over everything, until OK, Return or Esc.
void RunMessageBox(const std::string& title, const std::string& text) {
  const int id = vk_message_box(title.c_str(), text.c_str());
  messageBoxes.push_back(id);
  // Returns only when this very box is answered; timers, workers and other events are served
  // meanwhile. Each nested call waits for its own id.
  WebForms::RunUntil([id] { return closedBoxes.count(id) != 0; });
  closedBoxes.erase(id);
  std::erase(messageBoxes, id);
  vk_destroy(id);
}

bool DispatchKey(const WebForms::Event& event) {
  // While a box is open it swallows every key, so neither the forms nor the unclaimed handler see
  // them. Return (13) and Esc answer the newest box only.
  if (!messageBoxes.empty()) {
    if (event.kind == WebForms::evKeyDown && (event.a == 13 || event.a == vkEscape))
      closedBoxes.insert(messageBoxes.back());
    return true;
  }
  TForm* form = WebForms::ActiveForm();
  // With no form shown the key is left to the loop's unclaimed handler.
  if (form == nullptr) return false;
  if (event.kind == WebForms::evKeyDown) {
    // At most one of these two tests holds, so the form is not touched again after its handler,
    // which may have changed the forms shown.
    if (event.a == vkEscape) form->EscapePressed();
    if (event.a == 13) form->ReturnPressed();
  } else if (form->OnKeyUp) {
    form->OnKeyUp(event.a, static_cast<TShiftState>(event.b));
  }
  return true;
}

}  // namespace

namespace WebPeers {

bool Dispatch(const WebForms::Event& event) {
  switch (event.kind) {
    case WebForms::evKeyDown:
    case WebForms::evKeyUp: return DispatchKey(event);
    case WebForms::evTimer: {
      // A tick for a timer that no longer exists still counts as taken.
      const auto found = timers.find(event.target);
      if (found != timers.end()) found->second->Tick();
      return true;
    }
    case WebForms::evMessageOk: closedBoxes.insert(event.target); return true;
    default: break;
  }
  const auto found = peers.find(event.target);
  // An id without a peer belongs to an element since destroyed, and its event is dropped as taken.
  // Target 0 names no element and goes to the unclaimed handler.
  if (found == peers.end()) return event.target != 0;
  if (event.kind == WebForms::evRepaint) {  // under a modal showing too
    // Marked, not painted, so several requests waiting in the queue end in one paint.
    found->second->Invalidate();
    return true;
  }
  // Under a modal showing only the top form and its controls take the mouse.
  TForm* active = WebForms::ActiveForm();
  TForm& form = found->second->Control().Form();
  // Reported as taken, so the blocked event does not reach the unclaimed handler. An active form
  // that is not modal blocks nothing.
  if (active != nullptr && active != &form && active->Modal()) return true;
  // The handler may run a whole modal loop or destroy the control, so nothing looked up above is
  // used after this call.
  found->second->Take(event);
  return true;
}

void PaintInvalidated() {
  // The set is emptied before painting starts: an Invalidate made by a paint handler lands in the
  // fresh set and waits for the next round, leaving the one walked here unchanged.
  const std::set<WebPeer*> now = std::exchange(invalidated, {});
  for (WebPeer* peer : now)
    if (peers.count(peer->Id()) != 0) peer->Repaint();
}

}  // namespace WebPeers

// The form shown last, modal or not; null when none is shown.
TForm* WebForms::ActiveForm() { return shownForms.empty() ? nullptr : shownForms.back(); }

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  return std::make_unique<WebPeer>(control);
}
// The same class serves forms and plain controls; its form methods cast the control to TForm and
// are valid only for peers made here.
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) { return std::make_unique<WebPeer>(form); }
std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<WebTimerPeer>(timer);
}

// The page is the one monitor: its size in CSS pixels, which are the forms' logical pixels.
TScreen Screen() {
  // Read from the page at each call, so a resized page shows up in the next answer.
  const TRect page{0, 0, WebForms::PageWidth(), WebForms::PageHeight()};
  return {{page, 24}, page, {{page, 24}}};
}

const std::string& ApplicationTitle() { return applicationTitle; }
// Kept here as well as sent to the page, because the message boxes use it as their title.
void SetApplicationTitle(const std::string& title) {
  applicationTitle = title;
  vk_title(title.c_str());
}
void SetBusyCursor(bool busy) { vk_busy(busy); }
// Returns once the user has closed the box. The fixed title stands in only while no application
// title is set.
void ShowInformationBox(TForm*, const std::string& text) {
  RunMessageBox(applicationTitle.empty() ? "Varnok Puzzle" : applicationTitle, text);
}
// Differs from the information box only in the title used when the application has none.
void ShowErrorBox(TForm*, const std::string& message) {
  RunMessageBox(applicationTitle.empty() ? "Error" : applicationTitle, message);
}
