#pragma once
// The overlays that IGraphics draws above the controls: popup menus (with submenus and scrolling),
// the one-line text entry and the message box. They only change their own state; IGraphics reads
// Finished() after each event and then closes them and calls back (so that no overlay is deleted
// while one of its own functions runs).
#include <functional>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "detail/TextShaper.h"

namespace iplug
{
namespace igraphics
{
class PopupMenuOverlay
{
public:
  PopupMenuOverlay(IGraphics& g, IControl& owner, IPopupMenu& menu, const IRECT& anchor, int valIdx);

  IRECT Bounds() const;
  bool Contains(float x, float y) const { return PanelAt(x, y) >= 0; }
  void Draw();
  void OnMouseDown(float x, float y);
  void OnMouseUp(float x, float y);
  void OnMouseOver(float x, float y);
  void OnMouseWheel(float x, float y, float delta);
  void OnKeyDown(const IKeyPress& key);

  bool Finished() const { return mFinished; }
  // The menu in which an item was chosen; nullptr when dismissed.
  IPopupMenu* Chosen() const { return mChosen; }
  IControl* Owner() const { return mOwner; }
  int ValIdx() const { return mValIdx; }
  int Depth() const { return static_cast<int>(mPanels.size()); }
  IRECT ItemRect(int level, int itemIdx) const;

private:
  struct Panel
  {
    IPopupMenu* menu = nullptr;
    IRECT rect;
    int parentItem = -1; // the item of the panel before that opened this one
    int first = 0;       // first item shown (scrolling)
    int hover = -1;
    bool scrolls = false;
    std::vector<std::string> texts; // the items' texts as they fit the panel
  };

  Panel MakePanel(IPopupMenu& menu, const IRECT& anchor, bool submenu) const;
  void PlaceMenu(Panel& p, const IRECT& anchor, float w, float contentH) const;
  void PlaceSubmenu(Panel& p, const IRECT& row, float w, float contentH) const;
  void FitTexts(Panel& p) const;
  int PanelAt(float x, float y) const;
  int RowAt(const Panel& p, float y) const;
  float RowHeight(const IPopupMenu::Item& item) const;
  float ViewTop(const Panel& p) const;
  float ViewBottom(const Panel& p) const;
  int MaxFirst(const Panel& p) const;
  void Scroll(Panel& p, int rows);
  void ScrollIntoView(Panel& p, int itemIdx);
  void Hover(int level, int itemIdx);
  void OpenSubmenu(int level, int itemIdx);
  void MoveHover(int step);
  void Choose(int level, int itemIdx);
  void Dismiss();
  void DrawPanel(const Panel& p);
  void DrawRow(const Panel& p, int itemIdx, const IRECT& row);
  void MarkDirty();

  IGraphics& mGraphics;
  IControl* mOwner;
  int mValIdx;
  IText mText;
  std::vector<Panel> mPanels;
  IRECT mDrawnBounds;
  bool mArmed = false;
  bool mFinished = false;
  IPopupMenu* mChosen = nullptr;
};

class TextEntryOverlay
{
public:
  TextEntryOverlay(IGraphics& g, IControl& owner, const IText& text, const IRECT& bounds, const char* str,
                   int valIdx, ETextEntryLeave onLeave);

  const IRECT& Bounds() const { return mBounds; }
  void Draw();
  void OnMouseDown(float x, float y, bool extend);
  void OnMouseDrag(float x, float y) { OnMouseDown(x, y, true); }
  void SelectAll();
  void OnKeyDown(const IKeyPress& key);

  bool Finished() const { return mFinished; }
  bool Committed() const { return mCommitted; }
  void Commit();
  // Ended without Return or Escape: committed or cancelled as the entry was opened to.
  void Leave();
  IControl* Owner() const { return mOwner; }
  int ValIdx() const { return mValIdx; }
  const std::string& Text() const { return mStr; }

private:
  void Insert(const std::string& s);
  void EraseSelection();
  void MoveCaret(size_t to, bool extend);
  float TextX() const;
  size_t OffsetAt(float x) const;
  const TextCarets& Carets() const; // of mStr, measured again when it changed
  float Width() const;
  size_t CharIndex(size_t bytes) const;
  float CaretX(size_t bytes) const;
  void DrawSelection(float x0);

  IGraphics& mGraphics;
  IControl* mOwner;
  IText mText;
  IRECT mBounds;
  std::string mStr;
  size_t mCaret = 0, mAnchor = 0; // byte offsets on character starts
  int mMaxChars;
  int mValIdx;
  float mScroll = 0.f;
  ETextEntryLeave mOnLeave;
  bool mFinished = false, mCommitted = false;
  mutable TextCarets mCarets; // of mCaretsFor
  mutable std::string mCaretsFor;
};

class MessageBoxOverlay
{
public:
  MessageBoxOverlay(IGraphics& g, std::string text, std::string title, EMsgBoxType type,
                    std::function<void(EMsgBoxResult)> completion);

  void Draw();
  void OnMouseDown(float x, float y);
  void OnMouseUp(float x, float y);
  void OnMouseOver(float x, float y);
  void OnKeyDown(const IKeyPress& key);

  bool Finished() const { return mFinished; }
  EMsgBoxResult Result() const { return mResult; }
  std::function<void(EMsgBoxResult)> TakeCompletion() { return std::move(mCompletion); }
  IRECT ButtonRect(EMsgBoxResult r) const;
  const std::string& Text() const { return mText; }

private:
  struct Button
  {
    EMsgBoxResult result;
    const char* label;
    IRECT rect;
  };
  int ButtonAt(float x, float y) const;
  void Answer(EMsgBoxResult r);

  IGraphics& mGraphics;
  std::string mText, mTitle;
  std::function<void(EMsgBoxResult)> mCompletion;
  std::vector<std::string> mLines;
  std::vector<Button> mButtons;
  IRECT mBox;
  int mPressed = -1, mHover = -1;
  bool mFinished = false;
  EMsgBoxResult mResult = kNoResult;
};

// Breaks text into lines no wider than width (at spaces; a word too long alone is broken anywhere).
std::vector<std::string> WrapText(const IGraphics& g, const IText& style, const std::string& text, float width);
} // namespace igraphics
} // namespace iplug
