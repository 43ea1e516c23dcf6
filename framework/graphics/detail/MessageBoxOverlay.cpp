/*
 * Shows a modal message with one or two buttons and records the answer. The constructor wraps the
 * text, derives the box height from the number of lines and fixes the button positions, which
 * drawing and hit testing then share. Mouse and key events lead to Answer, which just sets the
 * result and the finished flag for the owner to read afterwards.
 */
#include <algorithm>

#include "detail/Overlays.h"
#include "Utf8.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr float kMaxWidth = 380.f;
constexpr float kPad = 16.f;
constexpr float kTitleH = 20.f;
constexpr float kLineH = 18.f;
constexpr float kButtonW = 80.f, kButtonH = 26.f, kButtonGap = 8.f;
constexpr IColor kDimColor(140, 0, 0, 0);
constexpr IColor kBoxColor(255, 38, 38, 42);
constexpr IColor kBorderColor(255, 88, 88, 94);
constexpr IColor kTextColor(255, 235, 235, 235);
constexpr IColor kButtonColor(255, 58, 58, 64);
constexpr IColor kButtonHoverColor(255, 78, 78, 86);

const IText kTitleText(15.f, kTextColor, nullptr, EAlign::Near);
const IText kBodyText(13.f, kTextColor, nullptr, EAlign::Near);
const IText kButtonText(13.f, kTextColor, nullptr, EAlign::Center);
} // namespace

// Collects words in a line while the measured width allows it and starts a new line when it does
// not. A newline ends the line at once, so "a\n\nb" gives "a", an empty line and "b". Empty text
// still gives one empty line.
std::vector<std::string> WrapText(const IGraphics& g, const IText& style, const std::string& text, float width)
{
  std::vector<std::string> lines;
  auto fits = [&](const std::string& s) {
    IRECT r;
    return g.MeasureText(style, s.c_str(), r) <= width;
  };
  std::string line;
  size_t i = 0;
  // The bound includes text.size() so that empty text, or the empty piece after a final separator,
  // passes through once; end + 1 then goes past it and ends the loop.
  while (i <= text.size())
  {
    const size_t end = std::min(text.find_first_of(" \n", i), text.size());
    std::string word = text.substr(i, end - i);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined))
      line = joined;
    else
    {
      if (!line.empty())
        lines.push_back(line);
      line.clear();
      while (!word.empty() && !fits(word)) // a word wider than the box alone: break it anywhere
      {
        // Shortens the piece by whole characters from its end until it fits, so that a multi-byte
        // character is not split.
        size_t cut = utf8::Prev(word, word.size());
        while (cut > 0 && !fits(word.substr(0, cut)))
          cut = utf8::Prev(word, cut);
        // Takes at least one character even if that is too wide; otherwise nothing would be erased
        // and the loop would not end.
        cut = std::max(cut, utf8::Next(word, 0));
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line = word;
    }
    if (end < text.size() && text[end] == '\n')
    {
      lines.push_back(line);
      line.clear();
    }
    i = end + 1;
  }
  if (!line.empty() || lines.empty())
    lines.push_back(line);
  return lines;
}

MessageBoxOverlay::MessageBoxOverlay(IGraphics& g, std::string text, std::string title, EMsgBoxType type,
                                     std::function<void(EMsgBoxResult)> completion)
  : mGraphics(g), mText(utf8::Sanitize(text)), mTitle(utf8::Sanitize(title)), mCompletion(std::move(completion))
{
  const float W = static_cast<float>(g.Width()), H = static_cast<float>(g.Height());
  const float w = std::min(kMaxWidth, W - 40.f);
  mLines = WrapText(g, kBodyText, mText, w - 2.f * kPad);
  // The fixed parts add up to 102, so two lines of text give 102 + 2 * 18 = 138.
  const float h = kPad + kTitleH + 8.f + kLineH * static_cast<float>(mLines.size()) + kPad + kButtonH + kPad;
  // A box taller than the editor starts at 4, which keeps its title in view.
  mBox = IRECT((W - w) * 0.5f, std::max(4.f, (H - h) * 0.5f), (W + w) * 0.5f, std::max(4.f, (H - h) * 0.5f) + h);
  if (type == kMB_YESNO)
    mButtons = {{kNO, "No", {}}, {kYES, "Yes", {}}};
  else
    mButtons = {{kOK, "OK", {}}};
  float x = mBox.R - kPad;
  // Placed from the right edge leftwards, the last button first. With mBox.R at 500, Yes spans 404
  // to 484 and No 316 to 396.
  for (size_t i = mButtons.size(); i-- > 0;)
  {
    mButtons[i].rect = IRECT(x - kButtonW, mBox.B - kPad - kButtonH, x, mBox.B - kPad);
    x -= kButtonW + kButtonGap;
  }
  // The dimming covers the whole editor, so all of it needs drawing, not just the box.
  g.SetAreaDirty(IRECT(0.f, 0.f, W, H));
}

IRECT MessageBoxOverlay::ButtonRect(EMsgBoxResult r) const
{
  for (const Button& b : mButtons)
    if (b.result == r)
      return b.rect;
  return IRECT();
}

int MessageBoxOverlay::ButtonAt(float x, float y) const
{
  for (size_t i = 0; i < mButtons.size(); ++i)
    if (mButtons[i].rect.Contains(x, y))
      return static_cast<int>(i);
  return -1;
}

void MessageBoxOverlay::Answer(EMsgBoxResult r)
{
  mResult = r;
  mFinished = true;
}

void MessageBoxOverlay::OnMouseDown(float x, float y)
{
  mPressed = ButtonAt(x, y);
  mGraphics.SetAreaDirty(mBox);
}

void MessageBoxOverlay::OnMouseUp(float x, float y)
{
  // A press counts when it is released on the same button; sliding off before the release cancels
  // it.
  if (mPressed >= 0 && mPressed == ButtonAt(x, y))
    Answer(mButtons[static_cast<size_t>(mPressed)].result);
  mPressed = -1;
  mGraphics.SetAreaDirty(mBox);
}

void MessageBoxOverlay::OnMouseOver(float x, float y)
{
  const int hover = ButtonAt(x, y);
  if (hover != mHover)
  {
    mHover = hover;
    mGraphics.SetAreaDirty(mBox);
  }
}

void MessageBoxOverlay::OnKeyDown(const IKeyPress& key)
{
  // Two buttons mean a yes/no question, where Return answers yes and Escape no. With a single
  // button both keys answer OK.
  const bool yesNo = mButtons.size() == 2;
  if (key.VK == kVK_RETURN)
    Answer(yesNo ? kYES : kOK);
  else if (key.VK == kVK_ESCAPE)
    Answer(yesNo ? kNO : kOK);
}

void MessageBoxOverlay::Draw()
{
  mGraphics.FillRect(kDimColor, IRECT(0.f, 0.f, static_cast<float>(mGraphics.Width()),
                                      static_cast<float>(mGraphics.Height())));
  mGraphics.FillRoundRect(kBoxColor, mBox, 6.f);
  mGraphics.DrawRoundRect(kBorderColor, mBox.GetPadded(-0.5f), 6.f);
  const float l = mBox.L + kPad, r = mBox.R - kPad;
  float y = mBox.T + kPad;
  mGraphics.DrawText(kTitleText, mTitle.c_str(), IRECT(l, y, r, y + kTitleH));
  y += kTitleH + 8.f;
  for (const std::string& line : mLines)
  {
    mGraphics.DrawText(kBodyText, line.c_str(), IRECT(l, y, r, y + kLineH));
    y += kLineH;
  }
  for (size_t i = 0; i < mButtons.size(); ++i)
  {
    // The pressed button stays lit while the mouse is off it, until the release.
    const bool lit = static_cast<int>(i) == mHover || static_cast<int>(i) == mPressed;
    mGraphics.FillRoundRect(lit ? kButtonHoverColor : kButtonColor, mButtons[i].rect, 4.f);
    mGraphics.DrawText(kButtonText, mButtons[i].label, mButtons[i].rect);
  }
}
} // namespace igraphics
} // namespace iplug
