/*
 * Feeds mouse and key events into IGraphics and stores what an overlay hands back to the control
 * that opened it. A test opens a menu or text entry for the control, sends input through the
 * helpers, then reads the control's fields. Input goes through IGraphics, so an open overlay can
 * take it before the control does.
 */
#pragma once
// A control that opens overlays and records what comes back, and clicks that go through IGraphics.
#include "GraphicsTestSupport.h"
#include "IPopupMenu.h"

namespace graphics_test
{
class OpenerControl : public IControl
{
public:
  explicit OpenerControl(const IRECT& r, int param = kNoParameter) : IControl(r, param) {}
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 60, 60, 60), mRECT); }
  void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
  void OnPopupMenuSelection(IPopupMenu* m, int valIdx) override
  {
    ++selections;
    chosenMenu = m;
    // -99 marks a menu closed without a choice, distinct from the initial -1.
    chosenIdx = m ? m->GetChosenItemIdx() : -99;
    lastValIdx = valIdx;
  }
  void OnTextEntryCompletion(const char* str, int valIdx) override
  {
    entries.push_back(str);
    lastValIdx = valIdx;
  }

  IPopupMenu menu;
  int presses = 0;
  int selections = 0;
  IPopupMenu* chosenMenu = nullptr;
  int chosenIdx = -1;
  int lastValIdx = -1;
  std::vector<std::string> entries;
};

inline void Click(IGraphics& g, float x, float y)
{
  g.OnMouseOver(x, y, {});
  g.OnMouseDown(x, y, IMouseMod(true));
  g.OnMouseUp(x, y, IMouseMod(true));
}

inline void ClickRect(IGraphics& g, const IRECT& r) { Click(g, r.MW(), r.MH()); }

inline void Type(IGraphics& g, const std::string& utf8Chars)
{
  // One key press per character.
  for (size_t i = 0; i < utf8Chars.size();)
  {
    size_t n = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the two bytes of "é" go out as one
    // key press.
    while (i + n < utf8Chars.size() && (static_cast<unsigned char>(utf8Chars[i + n]) & 0xC0) == 0x80)
      ++n;
    g.OnKeyDown(0, 0, IKeyPress(utf8Chars.substr(i, n).c_str()));
    i += n;
  }
}

inline void Key(IGraphics& g, int vk, bool shift = false) { g.OnKeyDown(0, 0, IKeyPress("", vk, shift)); }
} // namespace graphics_test
