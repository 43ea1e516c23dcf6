#pragma once
// A text style: font (by the name it was registered under), size in design units, colours, alignment
// in its box, rotation, and the colours of a text entry opened with this style.
#include <cstring>

#include "IGraphicsStructs.h"

namespace iplug
{
namespace igraphics
{
enum class EAlign
{
  Near,   // left
  Center,
  Far     // right
};

enum class EVAlign
{
  Top,
  Middle,
  Bottom
};

struct IText
{
  static constexpr int kMaxFontLen = 64;

  char mFont[kMaxFontLen] = {}; // empty: the first font loaded (the framework's fallback)
  float mSize = 14.f;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;
  float mAngle = 0.f; // degrees, clockwise about the box's centre
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;

  IText(float size = 14.f, const IColor& color = DEFAULT_TEXT_FGCOLOR, const char* fontID = nullptr,
        EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& textEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& textEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR)
    : mSize(size), mFGColor(color), mTextEntryBGColor(textEntryBGColor), mTextEntryFGColor(textEntryFGColor),
      mAngle(angle), mAlign(align), mVAlign(valign)
  {
    SetFont(fontID);
  }

  void SetFont(const char* fontID)
  {
    std::memset(mFont, 0, sizeof(mFont));
    if (fontID)
      std::strncpy(mFont, fontID, kMaxFontLen - 1);
  }

  IText WithFGColor(const IColor& c) const
  {
    IText t = *this;
    t.mFGColor = c;
    return t;
  }
  IText WithAlign(EAlign a) const
  {
    IText t = *this;
    t.mAlign = a;
    return t;
  }
  IText WithVAlign(EVAlign a) const
  {
    IText t = *this;
    t.mVAlign = a;
    return t;
  }
  IText WithSize(float s) const
  {
    IText t = *this;
    t.mSize = s;
    return t;
  }
  IText WithTextEntryColors(const IColor& bg, const IColor& fg) const
  {
    IText t = *this;
    t.mTextEntryBGColor = bg;
    t.mTextEntryFGColor = fg;
    return t;
  }
};

inline const IText DEFAULT_TEXT{};
} // namespace igraphics
} // namespace iplug
