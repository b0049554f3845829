/*
 * Keeps the properties of a form's controls and passes changes on to the native peers that display
 * them. A setter stores the value before it calls Changed, so a peer that reads the control back
 * sees the new state. User input enters through methods such as TextEdited and Toggled, which
 * store it without telling the peer again. Controls form a tree: the constructor adds a control to
 * its parent's list, and the destructor deletes its children and takes it out of that list.
 */
#include "forms/Controls.h"

#include <algorithm>

#include "forms/Backend.h"
#include "forms/Forms.h"

namespace {

// Characters of a UTF-8 text, and the byte length of its first `count` characters.
std::size_t Utf8PrefixBytes(const std::string& text, std::size_t count) {
  // Continuation bytes (10xxxxxx) are skipped, so only a byte that starts a character raises the
  // count and the cut never splits one. For "né!" and a count of 2 the characters take 1 + 2 + 1
  // bytes; the loop stops at "!" and returns 3. A text with fewer characters returns its full
  // size.
  std::size_t bytes = 0;
  for (std::size_t seen = 0; bytes < text.size(); ++bytes) {
    if ((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return bytes;
}

}  // namespace

// --- TControl ------------------------------------------------------------------------

TControl::TControl(TKind kind, TControl* parent) : kind_(kind), parent_(parent) {
  // The derived part of the object is not constructed yet, so CreatePeer must not read a derived
  // class's fields or count on its overrides here.
  if (parent_ != nullptr) parent_->children_.push_back(this);
  // A form makes its peer itself, once its owner is known.
  if (kind_ != TKind::Form) peer_ = CreatePeer(*this);
}

// Each child's destructor erases the child from children_, which is what moves the loop on to the
// next one and ends it.
TControl::~TControl() {
  // Children are made with new and go with their parent, the last made first.
  while (!children_.empty()) delete children_.back();
  // The children's peers are gone by now, so none of them outlives the peer of its parent.
  peer_.reset();
  if (parent_ != nullptr) std::erase(parent_->children_, this);
}

TForm& TControl::Form() {
  // The cast at the end is unchecked: it holds because the topmost ancestor is a form, the kind
  // made with a null parent.
  TControl* control = this;
  while (control->parent_ != nullptr) control = control->parent_;
  return static_cast<TForm&>(*control);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect bounds{left, top, width, height};
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Changed(TProperty::Bounds);
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed(TProperty::Caption);
}

const TFont& TControl::Font() const {
  if (parentFont_ && parent_ != nullptr) return parent_->Font();
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  parentFont_ = false;
  Changed(TProperty::Font);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(TProperty::Visible);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(TProperty::Enabled);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Changed(TProperty::Cursor);
}

void TControl::SetFocus() {
  if (peer_) peer_->SetFocus();
}

void TControl::Repaint() {
  if (peer_) peer_->Repaint();
}

void TControl::RepaintRect(const TRect& area) {
  if (peer_ && !area.Empty()) peer_->RepaintRect(area);
}

void TControl::Invalidate() {
  if (peer_) peer_->Invalidate();
}

int TControl::TextWidth(const std::string& text) const {
  return peer_ ? peer_->TextWidth(text) : 0;
}

void TControl::Changed(TProperty what) {
  if (peer_) peer_->Changed(what);
}

// --- TLabel --------------------------------------------------------------------------

TLabel::TLabel(TControl& parent) : TControl(TKind::Label, &parent) {}

void TLabel::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  if (autoSize_) FitWidth();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Changed(TProperty::Style);
  if (autoSize_) FitWidth();
}

void TLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  Changed(TProperty::Style);
}

void TLabel::FitWidth() { SetWidth(TextWidth(Caption())); }

// --- TButton -------------------------------------------------------------------------

TButton::TButton(TControl& parent) : TControl(TKind::Button, &parent) {}

void TButton::SetDefault(bool value) {
  default_ = value;
  Changed(TProperty::Style);
}

void TButton::SetCancel(bool value) {
  cancel_ = value;
  Changed(TProperty::Style);
}

// A disabled button ignores the press altogether. OnClick runs before ModalResult is read, so a
// handler may still set or clear it to decide whether the form ends; the button must outlive its
// handler.
void TButton::Click() {
  if (!Enabled()) return;
  if (OnClick) OnClick();
  if (ModalResult != mrNone) Form().SetModalResult(ModalResult);
}

// --- TEdit ---------------------------------------------------------------------------

TEdit::TEdit(TControl& parent) : TControl(TKind::Edit, &parent) {}

std::string TEdit::Limited(const std::string& text) const {
  if (maxLength_ <= 0) return text;
  return text.substr(0, Utf8PrefixBytes(text, static_cast<std::size_t>(maxLength_)));
}

void TEdit::SetText(const std::string& text) {
  const std::string kept = Limited(text);
  if (kept == text_) return;
  text_ = kept;
  Changed(TProperty::Value);
  if (OnChange) OnChange();
}

// A negative length becomes 0, no limit. Text already held is not cut here; the limit applies from
// the next SetText or TextEdited.
void TEdit::SetMaxLength(int length) {
  maxLength_ = std::max(0, length);
  Changed(TProperty::Style);
}

void TEdit::TextEdited(const std::string& text) {
  const std::string kept = Limited(text);
  if (kept == text_) return;
  text_ = kept;
  if (OnChange) OnChange();
}

// --- TPanel --------------------------------------------------------------------------

TPanel::TPanel(TControl& parent) : TControl(TKind::Panel, &parent) { Changed(TProperty::Style); }

void TPanel::SetBevelOuter(TBevelCut bevel) {
  bevelOuter_ = bevel;
  Changed(TProperty::Style);
}

// --- TCheckBox -----------------------------------------------------------------------

TCheckBox::TCheckBox(TControl& parent) : TControl(TKind::CheckBox, &parent) {}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(TProperty::Value);
}

void TCheckBox::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Changed(TProperty::Style);
}

void TCheckBox::Toggled(bool checked) { checked_ = checked; }

// --- TRadioGroup ---------------------------------------------------------------------

TRadioGroup::TRadioGroup(TControl& parent) : TControl(TKind::RadioGroup, &parent) {}

void TRadioGroup::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // The old index belonged to the replaced list, so nothing is checked afterwards; OnClick does
  // not run for this.
  itemIndex_ = -1;
  Changed(TProperty::Style);
}

void TRadioGroup::SetColumns(int columns) {
  columns_ = std::max(1, columns);
  Changed(TProperty::Style);
}

TRect TRadioGroup::ButtonRect(int index, int textHeight) const {
  const int count = static_cast<int>(items_.size());
  if (index < 0 || index >= count) return {};
  // Rounds up so that all items fit; the early return and a columns_ of at least 1 keep both
  // divisors above zero. Example: 5 items in 2 columns, in a group 210 x 101 with text 13 high,
  // give 3 per column, width 100, space 83, height 27 and, with 2 pixels left over, a top margin
  // of 15. Index 4 is then column 1, row 1: left 108, top 42.
  const int perColumn = (count + columns_ - 1) / columns_;
  const int buttonWidth = (Width() - 10) / columns_;
  const int space = Height() - textHeight - 5;
  const int buttonHeight = space / perColumn;
  const int topMargin = textHeight + 1 + (space % perColumn) / 2;
  return {(index / perColumn) * buttonWidth + 8, (index % perColumn) * buttonHeight + topMargin,
          buttonWidth, buttonHeight};
}

void TRadioGroup::SetItemIndex(int index) {
  // An index outside the list is ignored, -1 included, so this cannot clear a choice; SetItems
  // does that.
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == itemIndex_) return;
  itemIndex_ = index;
  Changed(TProperty::Value);
  if (OnClick) OnClick();
}

// --- TTrackBar -----------------------------------------------------------------------

TTrackBar::TTrackBar(TControl& parent) : TControl(TKind::TrackBar, &parent) {}

void TTrackBar::SetRange(int min, int max) {
  min_ = min;
  // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds.
  max_ = std::max(min, max);
  Changed(TProperty::Style);
  // Moves a position that the new range leaves out: 8 under a range of 0 to 5 becomes 5, and
  // OnChange runs. A position still inside changes nothing.
  SetPosition(std::clamp(position_, min_, max_));
}

void TTrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Changed(TProperty::Value);
  if (OnChange) OnChange();
}

void TTrackBar::SetFrequency(int frequency) {
  frequency_ = frequency;
  Changed(TProperty::Style);
}

void TTrackBar::SetLineSize(int size) {
  lineSize_ = size;
  Changed(TProperty::Style);
}

void TTrackBar::SetPageSize(int size) {
  pageSize_ = size;
  Changed(TProperty::Style);
}

// --- TStaticText ---------------------------------------------------------------------

TStaticText::TStaticText(TControl& parent) : TControl(TKind::StaticText, &parent) {}

void TStaticText::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  if (autoSize_) FitSize();
}

void TStaticText::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) FitSize();
}

void TStaticText::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TProperty::Style);
}

// An empty caption shows nothing, whatever the size: it is not measured, which would
// load the font of a text that may never show.
void TStaticText::FitSize() {
  if (Caption().empty() || Peer() == nullptr) return;
  const TSize size = Peer()->CaptionExtent();
  SetBounds(Left(), Top(), size.Width, size.Height);
}

// --- TImage --------------------------------------------------------------------------

TImage::TImage(TControl& parent) : TControl(TKind::Image, &parent) {}

void TImage::SetPicture(const TPicture& picture) {
  picture_ = picture;
  Changed(TProperty::Value);
}
