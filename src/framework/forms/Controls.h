#pragma once
// The controls of the forms framework. Each control object holds its properties; a back
// end (forms/Backend.h) gives it a native peer that shows them and hands the user's input
// back to the control (a click, a typed text). Setting a property tells the peer at once.
// Controls are made with new and their parent, which deletes them; they appear in the order
// they are made: that is also the order the Tab key walks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/Bitmaps.h"
#include "forms/Graphics.h"
#include "forms/Property.h"

class TControlPeer;
class TForm;

class TControl {
 public:
  enum class TKind : std::uint8_t {
    Form,
    Label,
    Button,
    Edit,
    CheckBox,
    RadioGroup,
    TrackBar,
    Panel,
    StaticText,
    Image,
    DrawGrid
  };

  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  TKind Kind() const { return kind_; }
  TControl* Parent() const { return parent_; }
  // The form the control lies on (itself for a form).
  TForm& Form();
  const std::vector<TControl*>& Controls() const { return children_; }

  std::string Name;

  const TRect& BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }

  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& caption);

  // The control's own font; with ParentFont the parent's font is used instead.
  const TFont& Font() const;
  void SetFont(const TFont& font);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  // Gives the control the keyboard focus.
  void SetFocus();
  // Repaints the control at once, before returning.
  void Repaint();
  // Repaints the part `area` (control pixels) at once, before returning.
  void RepaintRect(const TRect& area);
  // Asks for a repaint when the window's thread is next idle.
  void Invalidate();
  // Width in pixels of `text` in the control's font.
  int TextWidth(const std::string& text) const;

  TControlPeer* Peer() const { return peer_.get(); }

 protected:
  TControl(TKind kind, TControl* parent);
  // Tells the peer that a property changed.
  void Changed(TProperty what);

 private:
  friend class TForm;
  TKind kind_;
  TControl* parent_;
  std::vector<TControl*> children_;
  TRect bounds_;
  std::string caption_;
  TFont font_;
  bool parentFont_ = true;
  bool visible_ = true;
  bool enabled_ = true;
  TCursor cursor_ = TCursor::crDefault;
  std::unique_ptr<TControlPeer> peer_;
};

// Vertical place of a label's text in its box.
enum class TTextLayout : std::uint8_t { tlTop, tlCenter };

// A caption on a form. With AutoSize the width follows the caption; left, top and height stay.
class TLabel : public TControl {
 public:
  explicit TLabel(TControl& parent);
  void SetCaption(const std::string& caption) override;
  void SetAutoSize(bool autoSize);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);

 private:
  void FitWidth();
  bool autoSize_ = false;
  TTextLayout layout_ = TTextLayout::tlTop;
};

class TButton : public TControl {
 public:
  explicit TButton(TControl& parent);
  // Enter presses the default button wherever the focus is.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  // Esc presses the cancel button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);
  // Set as the form's ModalResult when pressed (mrNone: the form stays).
  TModalResult ModalResult = mrNone;
  std::function<void()> OnClick;
  // Presses the button, as a click or its key does.
  void Click();

 private:
  bool default_ = false;
  bool cancel_ = false;
};

class TEdit : public TControl {
 public:
  explicit TEdit(TControl& parent);
  const std::string& Text() const { return text_; }
  // The text, cut to MaxLength characters.
  void SetText(const std::string& text);
  void Clear() { SetText({}); }
  // Characters (not bytes) the field takes; 0 for no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  std::function<void()> OnChange;
  // The peer: the user changed the text.
  void TextEdited(const std::string& text);

 private:
  std::string Limited(const std::string& text) const;
  std::string text_;
  int maxLength_ = 0;
};

// A check box. With Alignment taLeftJustify its caption stands left of the box, at the
// control's left edge, and the box at its right edge.
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TControl& parent);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // The peer: the user checked or cleared the box.
  void Toggled(bool checked);

 private:
  bool checked_ = false;
  TAlignment alignment_ = TAlignment::taRightJustify;
};

// A captioned box of radio buttons in Columns columns, of which at most one is checked.
// OnClick runs whenever the checked item changes, whether the user or the program changed it.
class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TControl& parent);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // The checked item, -1 for none.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  std::function<void()> OnClick;
  // Where the group puts its button `index` (the round mark and its caption), in the
  // group's pixels, below a caption `textHeight` pixels high: the buttons fill the
  // columns top to bottom, share the room below the caption evenly and keep its odd
  // pixels as equal margins above and below.
  TRect ButtonRect(int index, int textHeight) const;

 private:
  std::vector<std::string> items_;
  int columns_ = 1;
  int itemIndex_ = -1;
};

// A horizontal slider over Min..Max with a tick mark every Frequency positions below it.
// OnChange runs whenever the position changes, whether the user or the program moved it.
class TTrackBar : public TControl {
 public:
  explicit TTrackBar(TControl& parent);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);
  int Frequency() const { return frequency_; }
  void SetFrequency(int frequency);
  int LineSize() const { return lineSize_; }  // arrow keys
  void SetLineSize(int size);
  int PageSize() const { return pageSize_; }  // page keys
  void SetPageSize(int size);
  std::function<void()> OnChange;

 private:
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int frequency_ = 1;
  int lineSize_ = 1;
  int pageSize_ = 2;
};

enum class TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
 public:
  explicit TPanel(TControl& parent);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut bevel);

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

// A static text: a caption whose carriage returns start new lines, aligned in its box.
// With AutoSize the box takes the caption's size, width and height; left and top stay,
// and an empty caption keeps the size it had.
class TStaticText : public TControl {
 public:
  explicit TStaticText(TControl& parent);
  void SetCaption(const std::string& caption) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 private:
  void FitSize();
  bool autoSize_ = true;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};

// Shows its picture at its top-left, unscaled, cut off at its edges.
class TImage : public TControl {
 public:
  explicit TImage(TControl& parent);
  const TPicture& Picture() const { return picture_; }
  // Takes its own copy of `picture`.
  void SetPicture(const TPicture& picture);

 private:
  TPicture picture_;
};
