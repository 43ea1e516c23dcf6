/*
 * Edits a single line of UTF-8 text in a box over a control and draws it with its selection and
 * caret. The selection runs between two byte offsets, mAnchor and mCaret, which are equal when
 * nothing is selected. Caret moves and edits end in MoveCaret, which updates the scroll and asks
 * for a redraw. Ending the edit only sets flags; the text is not handed to the owner here.
 */
#include <algorithm>
#include <cmath>

#include "detail/Overlays.h"
#include "Utf8.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr float kInset = 3.f;
constexpr IColor kSelectionColor(110, 70, 130, 230);
} // namespace

// A null str counts as empty, and a length limit below zero becomes 0, with which Insert adds
// nothing.
TextEntryOverlay::TextEntryOverlay(IGraphics& g, IControl& owner, const IText& text, const IRECT& bounds,
                                   const char* str, int valIdx, ETextEntryLeave onLeave)
  : mGraphics(g), mOwner(&owner), mText(text), mBounds(bounds), mStr(utf8::Sanitize(str ? str : "")),
    mMaxChars(std::max(0, owner.GetTextEntryLength())), mValIdx(valIdx), mOnLeave(onLeave)
{
  SelectAll();
}

void TextEntryOverlay::SelectAll()
{
  mAnchor = 0;
  mCaret = mStr.size();
  mGraphics.SetAreaDirty(mBounds);
}

void TextEntryOverlay::Commit()
{
  // Escape sets mFinished alone, so mCommitted tells an accepted text from an abandoned one.
  mCommitted = true;
  mFinished = true;
}

void TextEntryOverlay::Leave()
{
  if (mOnLeave == ETextEntryLeave::Commit)
    Commit();
  else
    mFinished = true;
}

const TextCarets& TextEntryOverlay::Carets() const
{
  // The emptiness test covers a first call with empty text, where the strings already match though
  // nothing was measured.
  if (mCarets.carets.empty() || mCaretsFor != mStr)
  {
    mGraphics.MeasureCarets(mText, mStr.c_str(), mCarets);
    mCaretsFor = mStr;
  }
  return mCarets;
}

float TextEntryOverlay::Width() const
{
  IRECT r;
  return mGraphics.MeasureText(mText, mStr.c_str(), r);
}

// Offsets are in bytes, but carets and spans are counted in characters: in "éa" byte 2 is
// character 1.
size_t TextEntryOverlay::CharIndex(size_t bytes) const
{
  return utf8::CountChars(std::string_view(mStr).substr(0, bytes));
}

// The caret's place from the text's left edge, as the shaped text puts it (right to left runs too).
float TextEntryOverlay::CaretX(size_t bytes) const
{
  const std::vector<float>& carets = Carets().carets;
  return carets[std::min(CharIndex(bytes), carets.size() - 1)];
}

// Left edge of the text: placed by the style's alignment while it fits, else scrolled so that the
// caret stays inside the box.
float TextEntryOverlay::TextX() const
{
  const IRECT inner = mBounds.GetPadded(kInset, 0.f, -kInset, 0.f);
  const float w = Width();
  if (w <= inner.W())
    return mText.mAlign == EAlign::Near ? inner.L : mText.mAlign == EAlign::Far ? inner.R - w : inner.MW() - 0.5f * w;
  return inner.L - mScroll;
}

// The character boundary whose caret is nearest to x.
size_t TextEntryOverlay::OffsetAt(float x) const
{
  const float x0 = TextX();
  const std::vector<float>& carets = Carets().carets;
  size_t best = 0;
  float bestDist = std::fabs(x - (x0 + carets[0]));
  for (size_t i = 0, n = 1; i < mStr.size() && n < carets.size(); ++n)
  {
    i = utf8::Next(mStr, i);
    const float d = std::fabs(x - (x0 + carets[n]));
    // Strictly less, so a tie keeps the earlier boundary: with carets at 0 and 10, x = 5 gives the
    // first.
    if (d < bestDist)
      best = i, bestDist = d;
  }
  return best;
}

// The target must lie on a character boundary; only its upper end is checked. Without extend the
// selection collapses onto the caret.
void TextEntryOverlay::MoveCaret(size_t to, bool extend)
{
  mCaret = std::min(to, mStr.size());
  if (!extend)
    mAnchor = mCaret;
  const float inner = mBounds.W() - 2.f * kInset;
  const float cx = CaretX(mCaret);
  // Scrolls just far enough: with 94 visible, a caret at 120 gives a scroll of 26, and moving back
  // to 20 then gives 20.
  if (cx - mScroll > inner)
    mScroll = cx - inner;
  if (cx < mScroll)
    mScroll = cx;
  if (Width() <= inner)
    mScroll = 0.f;
  mGraphics.SetAreaDirty(mBounds);
}

void TextEntryOverlay::OnMouseDown(float x, float, bool extend) { MoveCaret(OffsetAt(x), extend); }

void TextEntryOverlay::EraseSelection()
{
  const size_t a = std::min(mAnchor, mCaret), b = std::max(mAnchor, mCaret);
  mStr.erase(a, b - a);
  MoveCaret(a, false);
}

// Inserts valid UTF-8 in place of the selection, as far as the length limit allows.
void TextEntryOverlay::Insert(const std::string& s)
{
  if (!utf8::IsValid(s))
    return;
  const size_t a = std::min(mAnchor, mCaret), b = std::max(mAnchor, mCaret);
  // Replaced characters free their room: with a limit of 8 and 8 characters, 3 of them selected,
  // kept is 5 and room 3.
  const size_t kept = utf8::CountChars(mStr) - utf8::CountChars(std::string_view(mStr).substr(a, b - a));
  const size_t room = kept < static_cast<size_t>(mMaxChars) ? static_cast<size_t>(mMaxChars) - kept : 0;
  size_t take = 0;
  for (size_t n = 0; take < s.size() && n < room; ++n)
    take = utf8::Next(s, take);
  // Leaves before erasing, so the selection survives when nothing fits.
  if (take == 0)
    return;
  EraseSelection();
  mStr.insert(mCaret, s.substr(0, take));
  MoveCaret(mCaret + take, false);
}

void TextEntryOverlay::OnKeyDown(const IKeyPress& key)
{
  const bool selection = mAnchor != mCaret;
  switch (key.VK)
  {
  case kVK_RETURN: Commit(); return;
  case kVK_TAB: Commit(); return;
  case kVK_ESCAPE: mFinished = true; return;
  case kVK_BACK:
    if (!selection)
      mAnchor = utf8::Prev(mStr, mCaret);
    EraseSelection();
    return;
  case kVK_DELETE:
    if (!selection)
      mAnchor = utf8::Next(mStr, mCaret);
    EraseSelection();
    return;
  case kVK_LEFT:
    // Without key.S an arrow drops the selection and lands on its edge instead of stepping.
    MoveCaret(selection && !key.S ? std::min(mAnchor, mCaret) : utf8::Prev(mStr, mCaret), key.S);
    return;
  case kVK_RIGHT:
    MoveCaret(selection && !key.S ? std::max(mAnchor, mCaret) : utf8::Next(mStr, mCaret), key.S);
    return;
  case kVK_HOME:
  case kVK_UP: MoveCaret(0, key.S); return;
  case kVK_END:
  case kVK_DOWN: MoveCaret(mStr.size(), key.S); return;
  default: break;
  }
  // The cast below matters: as signed char, the lead byte of a multi-byte character would be
  // negative and fail the 0x20 test.
  const std::string typed = key.utf8;
  if (key.C && (typed == "a" || typed == "A"))
    SelectAll();
  else if (!key.C && !typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F)
    Insert(typed);
}

// The selection's characters as drawn: one box per run of glyphs that touch (a range of mixed
// directions can lie in several pieces).
void TextEntryOverlay::DrawSelection(float x0)
{
  const std::vector<TextCarets::Span>& spans = Carets().spans;
  const size_t b = std::min(CharIndex(std::max(mAnchor, mCaret)), spans.size());
  const size_t a = std::min(CharIndex(std::min(mAnchor, mCaret)), b);
  std::vector<TextCarets::Span> pieces(spans.begin() + static_cast<std::ptrdiff_t>(a),
                                       spans.begin() + static_cast<std::ptrdiff_t>(b));
  // Sorting by left edge lets touching spans merge: 0 to 5, 5 to 9 and 20 to 24 give two boxes, 0
  // to 9 and 20 to 24.
  std::sort(pieces.begin(), pieces.end(), [](const auto& p, const auto& q) { return p.left < q.left; });
  for (size_t i = 0; i < pieces.size();)
  {
    TextCarets::Span piece = pieces[i];
    for (++i; i < pieces.size() && pieces[i].left <= piece.right + 1e-3f; ++i)
      piece.right = std::max(piece.right, pieces[i].right);
    mGraphics.FillRect(kSelectionColor, IRECT(x0 + piece.left, mBounds.T + 2.f, x0 + piece.right, mBounds.B - 2.f));
  }
}

void TextEntryOverlay::Draw()
{
  mGraphics.FillRect(mText.mTextEntryBGColor, mBounds);
  mGraphics.PushClip(mBounds);
  const float x0 = TextX();
  if (mAnchor != mCaret)
    DrawSelection(x0);
  // x0 already includes the alignment, so the style's own would shift the text twice.
  const IText style = mText.WithFGColor(mText.mTextEntryFGColor).WithAlign(EAlign::Near);
  mGraphics.DrawText(style, mStr.c_str(), IRECT(x0, mBounds.T, x0 + Width() + 1.f, mBounds.B));
  const float cx = x0 + CaretX(mCaret);
  const float h = std::min(mBounds.H() - 4.f, mText.mSize * 1.2f);
  mGraphics.DrawLine(mText.mTextEntryFGColor, cx, mBounds.MH() - 0.5f * h, cx, mBounds.MH() + 0.5f * h);
  mGraphics.PopClip();
}
} // namespace igraphics
} // namespace iplug
