/*
 * Runs the editor: it owns the controls, the Cairo image they are drawn into and the overlays, and
 * passes parameter values between controls and delegate. Controls mark themselves dirty; DrawFrame
 * gathers their rectangles through IsDirty and has DrawRects repaint those, from the bottom
 * control up, with overlays last. Layout and mouse positions are in design units, which
 * GetTotalScale turns into pixels. An overlay first reports that it is finished, and
 * FinishOverlays then removes it before its result is delivered. CreateUI at the end builds an
 * editor and fills it with the current values.
 */
#include "IGraphics.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "IControls.h"
#include "LocaleFreeNumbers.h"
#include "detail/BoxFill.h"
#include "detail/FontCache.h"
#include "detail/Overlays.h"
#include "detail/TextMasks.h"

namespace iplug
{
namespace igraphics
{
namespace
{
// Shared by the editors of the process, so a new editor or a changed control list gets a serial no
// earlier one had. It is atomic because editors may live on different UI threads.
std::atomic<uint64_t> sNextControlsSerial{1};

float ClampScale(float scale, float lo, float hi, float fallback)
{
  // NaN and infinity give the fallback; only finite scales are clamped.
  return std::isfinite(scale) ? std::clamp(scale, lo, hi) : fallback;
}

// A display text of the parameter, or a number (leading spaces and '+' allowed); false otherwise.
bool ParseParamText(const IParam& param, const char* text, double& value)
{
  for (int i = 0; i < param.NDisplayTexts(); ++i)
    if (std::strcmp(param.GetDisplayText(i), text) == 0)
    {
      // The index of the text counts up from the minimum: with a minimum of 2, the third text
      // gives 4. Texts are tried before numbers, so a display text that looks like a number is
      // taken as a text.
      value = param.GetMin() + i;
      return true;
    }
  const char* end = text + std::strlen(text);
  while (text < end && (*text == ' ' || *text == '+'))
    ++text;
  const auto number = numbers::ParseDecimalPrefix(std::string_view(text, static_cast<size_t>(end - text)));
  if (!number || !std::isfinite(number->value))
    return false;
  const double v = number->value;
  value = param.Constrain(v);
  return true;
}
} // namespace


// The constructing thread becomes the UI thread that AssertUIThread checks. Sizes below 1 become
// 1, and a frame rate of 0 or less becomes 60.
IGraphics::IGraphics(IEditorDelegate& dlg, int width, int height, int fps, float drawScale)
  : mDelegate(dlg), mWidth(std::max(1, width)), mHeight(std::max(1, height)), mFPS(fps > 0 ? fps : 60),
    mUIThread(std::this_thread::get_id()), mFonts(std::make_unique<FontCache>()), mBoxFill(std::make_unique<BoxFill>())
{
  // The scale must be set before CreateSurface, which derives the pixel size from it.
  mDrawScale = ClampScale(drawScale, kMinDrawScale, kMaxDrawScale, 1.f);
  mControlsSerial = sNextControlsSerial++;
  CreateSurface();
}

IGraphics::~IGraphics()
{
  // Overlays refer to this editor and to their owner controls, so they go first. Their results are
  // not delivered.
  mMenu.reset();
  mTextEntry.reset();
  mMsgBox.reset();
  mPendingBoxes.clear();
  mControls.clear();
  mRemovedControls.clear();
  // CreateUI reads this to reopen the next editor at the same size and scale.
  mDelegate.mClosedEditor = {mWidth, mHeight, mDrawScale};
  mBoxFill->SetTarget(nullptr);
  if (mSurface)
    cairo_surface_destroy(mSurface);
}

void IGraphics::AssertUIThread() const { assert(std::this_thread::get_id() == mUIThread); }

// The casts drop the fraction: 301 units at scale 1.5 give 451. These two apply the draw scale
// alone, while the pixel versions below use the total scale.
int IGraphics::WindowWidth() const { return static_cast<int>(static_cast<float>(mWidth) * mDrawScale); }
int IGraphics::WindowHeight() const { return static_cast<int>(static_cast<float>(mHeight) * mDrawScale); }
int IGraphics::WindowWidthPixels() const { return static_cast<int>(static_cast<float>(mWidth) * GetTotalScale()); }
int IGraphics::WindowHeightPixels() const
{
  return static_cast<int>(static_cast<float>(mHeight) * GetTotalScale());
}

void IGraphics::CreateSurface(bool always)
{
  const int w = std::max(1, WindowWidthPixels()), h = std::max(1, WindowHeightPixels());
  if (!always && mSurface && cairo_image_surface_get_width(mSurface) == w &&
      cairo_image_surface_get_height(mSurface) == h)
    return;
  // The box filler has to let go of the old surface before it is destroyed.
  mBoxFill->SetTarget(nullptr);
  if (mSurface)
    cairo_surface_destroy(mSurface);
  mSurface = mSurfaceFactory ? mSurfaceFactory(w, h) : nullptr;
  // A surface from the factory is used only if it is an error-free ARGB32 image of exactly the
  // requested size. Otherwise it is released here and a plain Cairo image takes its place, so the
  // factory hands over ownership in either case.
  const bool usable = mSurface && cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS &&
                      cairo_surface_get_type(mSurface) == CAIRO_SURFACE_TYPE_IMAGE &&
                      cairo_image_surface_get_format(mSurface) == CAIRO_FORMAT_ARGB32 &&
                      cairo_image_surface_get_width(mSurface) == w && cairo_image_surface_get_height(mSurface) == h;
  if (!usable)
  {
    if (mSurface)
      cairo_surface_destroy(mSurface);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  // The new surface holds nothing of the previous picture, so partial redraws would leave gaps.
  mAllDirty = true;
  MarkForRedraw();
}

void IGraphics::SetSurfaceFactory(SurfaceFactory factory)
{
  AssertUIThread();
  mSurfaceFactory = std::move(factory);
  // Forced, because a surface of unchanged size would otherwise be kept and the new factory not
  // asked.
  CreateSurface(true);
  SetAllControlsDirty();
}

void IGraphics::Resize(int width, int height, float drawScale, bool needsPlatformResize)
{
  AssertUIThread();
  const bool sizeChanged = width != mWidth || height != mHeight;
  // The old scale is read before mDrawScale changes; KeepPointerAcrossScales needs both.
  const float oldScale = GetTotalScale();
  mWidth = std::max(1, width);
  mHeight = std::max(1, height);
  mDrawScale = ClampScale(drawScale, kMinDrawScale, kMaxDrawScale, mDrawScale);
  KeepPointerAcrossScales(oldScale);
  CreateSurface();
  SetAllControlsDirty();
  // A change of scale alone runs no layout, since positions in design units stay valid.
  if (sizeChanged && mLayoutOnResize && mDelegate.mLayoutFunc)
    mDelegate.mLayoutFunc(this);
  if (needsPlatformResize)
    mDelegate.EditorResizeFromUI(WindowWidthPixels(), WindowHeightPixels(), true);
}

void IGraphics::SetPlatformWindowScale(float scale)
{
  AssertUIThread();
  const float oldScale = GetTotalScale();
  mPlatformScale = ClampScale(scale, kMinPlatformScale, kMaxPlatformScale, mPlatformScale);
  KeepPointerAcrossScales(oldScale);
  CreateSurface();
  SetAllControlsDirty();
}

// Going from scale 1 to 2 gives a ratio of 0.5: a pointer at design x 100, which is pixel 100,
// becomes design x 50, again pixel 100.
void IGraphics::KeepPointerAcrossScales(float oldScale)
{
  // The pointer stays on its window pixel while the design moves under it: a drag that rescales the
  // editor (the resize grip) must measure its next delta from that pixel, not from the old design point.
  const float ratio = oldScale / GetTotalScale();
  mPress.lastX *= ratio;
  mPress.lastY *= ratio;
  mPointer.x *= ratio;
  mPointer.y *= ratio;
}

// ---- Controls ----

IControl* IGraphics::AttachControl(IControl* control, int ctrlTag, const char* group)
{
  AssertUIThread();
  if (!control)
    return nullptr;
  // Attachment comes first because GetParam below needs the control's graphics pointer. From the
  // next line on the editor owns the control.
  control->SetAttachment(this, ctrlTag, group);
  mControls.emplace_back(control);
  // When a tag is used twice, the first control keeps it for lookups.
  if (ctrlTag != kNoTag && !GetControlWithTag(ctrlTag))
    mTagged.emplace_back(ctrlTag, control);
  mControlsSerial = sNextControlsSerial++;
  // Bound values are loaded before OnResize and the first draw, so the control starts with the
  // parameter's current value.
  for (int i = 0; i < control->NVals(); ++i)
    if (const IParam* param = control->GetParam(i))
      control->SetValue(param->GetNormalized(), i);
  control->OnResize();
  control->SetDirty(false);
  return control;
}

void IGraphics::AttachPanelBackground(const IPattern& pattern)
{
  auto* panel = new IPanelControl(IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)), pattern);
  // With the panel ignoring the mouse, a press on empty background finds no control.
  panel->SetIgnoreMouse(true);
  AttachControl(panel);
  // The rotation turns the order a, b, panel into panel, a, b, so the index of each control
  // already attached grows by one.
  std::rotate(mControls.begin(), mControls.end() - 1, mControls.end()); // below every other control
  mBackground = panel;
}

IColor IGraphics::GetBackgroundColor() const
{
  return mBackground ? mBackground->GetPattern().mColor : COLOR_TRANSPARENT;
}

IControl* IGraphics::GetControl(int index) const
{
  return index >= 0 && index < NControls() ? mControls[static_cast<size_t>(index)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int ctrlTag) const
{
  for (const auto& [tag, control] : mTagged)
    if (tag == ctrlTag)
      return control;
  return nullptr;
}

void IGraphics::ForControlInGroup(const char* group, const std::function<void(IControl*)>& func) const
{
  // Ungrouped controls carry an empty group name, so an empty request would match all of them.
  if (!group || !*group)
    return;
  // Looping by index lets func attach controls: the vector may reallocate, and the added controls
  // are visited too.
  for (size_t i = 0; i < mControls.size(); ++i)
    if (std::strcmp(mControls[i]->GetGroup(), group) == 0)
      func(mControls[i].get());
}

void IGraphics::ForAllControls(const std::function<void(IControl*)>& func) const
{
  for (size_t i = 0; i < mControls.size(); ++i)
    func(mControls[i].get());
}

void IGraphics::RemoveAllControls()
{
  AssertUIThread();
  // Overlays point to their owner controls and must close before those go. A message box stays
  // open, as no control owns it.
  CloseOverlaysOf(nullptr);
  mMouseOverControl = nullptr;
  mPress.captured = nullptr;
  mBackground = nullptr;
  ++mGeneration;
  // Controls are parked rather than destroyed, because one of them may be running the event
  // handler that led here. They are freed at once only when no event is in progress.
  for (auto& c : mControls)
    mRemovedControls.push_back(std::move(c));
  mControls.clear();
  mTagged.clear();
  mControlsSerial = sNextControlsSerial++;
  if (mEventDepth == 0)
    mRemovedControls.clear();
  SetMouseCursor(ECursor::ARROW); // a removed control cannot give back a cursor it set
  mAllDirty = true;
  MarkForRedraw();
}

void IGraphics::SetAllControlsDirty()
{
  for (auto& c : mControls)
    c->SetDirty(false);
  // Dirty controls alone would leave areas that no control covers unpainted.
  mAllDirty = true;
  MarkForRedraw();
}

void IGraphics::EnableMouseOver(bool enable)
{
  mEnableMouseOver = enable;
  if (!enable && mMouseOverControl)
  {
    IControl* c = mMouseOverControl;
    // The pointer is cleared before the call, so that OnMouseOut already finds no control under
    // the mouse.
    mMouseOverControl = nullptr;
    c->OnMouseOut();
  }
}

IControl* IGraphics::GetMouseControl(float x, float y) const
{
  // Later controls are drawn over earlier ones, so the search runs from the top down.
  for (size_t i = mControls.size(); i-- > 0;)
  {
    IControl* c = mControls[i].get();
    if (!c->IsHidden() && !c->GetIgnoreMouse() && c->IsHit(x, y))
      return c;
  }
  return nullptr;
}

// ---- Frame ----

namespace
{
// Adds r to a list of disjoint-ish rectangles, merging it with every rectangle it overlaps; beyond
// kMaxRects the list becomes one union.
constexpr size_t kMaxDirtyRects = 16;

void AddDirtyRect(std::vector<IRECT>& rects, IRECT r)
{
  if (r.HasNoArea())
    return;
  for (size_t i = 0; i < rects.size();)
    if (rects[i].Intersects(r))
    {
      // The search restarts because the grown rectangle may now overlap one already passed. Take A
      // at x 20..30, y 0..10 and B at x 0..30, y 20..30: a new rectangle at x 0..10, y 0..25
      // misses A but meets B, and their union at x 0..30, y 0..30 covers A.
      r = r.Union(rects[i]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    }
    else
      ++i;
  rects.push_back(r);
  if (rects.size() > kMaxDirtyRects)
  {
    IRECT all;
    for (const IRECT& d : rects)
      all = all.Union(d);
    rects.assign(1, all);
  }
}
} // namespace

// Consumes the redraw state: flags and pending areas are cleared here, so a second call answers
// false unless something became dirty in between. The rectangles to draw are left in mDirtyRects,
// and region receives their bounding box.
bool IGraphics::IsDirty(IRECT& region)
{
  AssertUIThread();
  EventScope scope(*this);
  std::vector<IRECT>& rects = mScratchRects; // kept, so that a frame allocates nothing
  std::vector<IRECT>& parts = mScratchParts;
  rects.clear();
  mRedrawRequested = false; // a control that asks again from here on is drawn in the next frame
  for (size_t i = 0; i < mControls.size(); ++i)
  {
    IControl* c = mControls[i].get();
    if (c->IsDirty())
    {
      parts.clear();
      // The rectangles are asked for before ClearDirty, while the control still counts as dirty.
      c->GetDirtyRects(parts);
      for (const IRECT& r : parts)
        AddDirtyRect(rects, r);
      c->ClearDirty();
    }
  }
  AddDirtyRect(rects, mAreaDirty);
  mAreaDirty = IRECT();
  const IRECT full(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  if (mAllDirty)
    rects.assign(1, full);
  mAllDirty = false;
  mDirtyRects.clear();
  region = IRECT();
  // Parts outside the editor are cut off. A control lying wholly outside therefore causes no
  // drawing.
  for (const IRECT& r : rects)
    if (!r.Intersect(full).HasNoArea())
    {
      mDirtyRects.push_back(r.Intersect(full));
      region = region.Union(mDirtyRects.back());
    }
  return !mDirtyRects.empty();
}

void IGraphics::Draw(const IRECT& region) { DrawRects({region}); }

// Each rectangle, grown to whole pixels, is redrawn on its own: one rectangular clip is the cheapest
// clip, and a rectangle apart from the others draws only the controls that meet it.
void IGraphics::DrawRects(const std::vector<IRECT>& rects)
{
  AssertUIThread();
  mControlsDrawn = 0;
  const float s = GetTotalScale();
  const IRECT surface(0.f, 0.f, static_cast<float>(cairo_image_surface_get_width(mSurface)),
                      static_cast<float>(cairo_image_surface_get_height(mSurface)));
  cairo_t* cr = cairo_create(mSurface);
  // Direct fills write the pixels behind Cairo's back: it must not take the image for a clear one.
  cairo_surface_mark_dirty(mSurface);
  mBoxFill->SetTarget(mSurface);
  mDirectFills = mDirectFillsEnabled;
  for (const IRECT& r : rects)
  {
    // At scale 1.5 a span of 3 to 5 units is 4.5 to 7.5 pixels and grows to 4 to 8.
    const IRECT px = r.GetScaled(s).GetPixelAligned().Intersect(surface);
    if (px.HasNoArea())
      continue;
    mLazy = LazyState{};
    mLazy.on = true;
    mLazy.clip = !px.Contains(surface); // a clip costs even when it covers everything
    mLazy.px = px;
    mClip = {px, true};
    // The grown pixels are turned back into units, so that controls touching only the added border
    // pixels are drawn as well.
    DrawRegion(cr, px.GetScaled(1.f / s));
    // Cairo state is set up only on demand; a set region flag means that a save for this rectangle
    // is still open and must be undone.
    if (mLazy.region)
      cairo_restore(cr);
    mLazy = LazyState{};
  }
  // Direct fills write into mSurface, so they are switched on only here. DrawInto draws through
  // DrawRegion into a different context.
  mDirectFills = false;
  mClip = {};
  mClipStack.clear();
  cairo_destroy(cr);
  // Cairo may hold back drawing; the flush completes it before the pixels are read directly.
  cairo_surface_flush(mSurface);
}

// Returns the topmost opaque control containing the area, or the number of controls when there is
// none, which DrawRegion takes as a request to clear first.
size_t IGraphics::FirstVisibleControl(const IRECT& area) const
{
  for (size_t i = mControls.size(); i-- > 0;)
  {
    const IControl* c = mControls[i].get();
    if (!c->IsHidden() && c->IsOpaque() && c->GetRECT().Contains(area))
      return i;
  }
  return mControls.size();
}

void IGraphics::DrawRegion(cairo_t* cr, const IRECT& area)
{
  EventScope scope(*this);
  mCtx = cr;
  // Drawing starts at the last opaque control that covers the area: what lies below it never shows.
  const size_t first = FirstVisibleControl(area);
  if (first == mControls.size()) // no control paints every pixel
  {
    Ctx();
    cairo_save(cr);
    // SOURCE replaces the old pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0., 0., 0., 1.);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  for (size_t i = first == mControls.size() ? 0 : first; i < mControls.size(); ++i)
  {
    IControl* c = mControls[i].get();
    if (c->IsHidden() || !c->GetRECT().Intersects(area))
      continue;
    // A control may narrow the clip and leave it so, as ITextControl::Draw does with ClipToRect.
    // The saved copy and the Cairo restore below keep that from reaching the next control.
    const KnownClip clip = mClip;
    mLazy.inControl = true;
    mLazy.control = false;
    // Without lazy state, each control gets its own save and restore. In lazy mode a restore
    // follows only if mLazy.control was set during Draw.
    if (!mLazy.on)
      cairo_save(cr);
    c->Draw(*this);
    if (!mLazy.on || mLazy.control)
      cairo_restore(cr);
    mLazy.inControl = mLazy.control = false;
    mClip = clip;
    ++mControlsDrawn;
  }
  // Overlays are painted after the controls, with the message box last so that it covers the menu
  // and the text entry.
  if (mTextEntry)
    mTextEntry->Draw();
  if (mMenu)
    mMenu->Draw();
  if (mMsgBox)
    mMsgBox->Draw();
  mCtx = nullptr;
}

bool IGraphics::DrawFrame(IRECT* changedPixels)
{
  mChangedPixels.clear();
  IRECT region;
  // A clean frame stops here with no changed pixels and the surface untouched.
  if (!IsDirty(region))
  {
    mControlsDrawn = 0;
    return false;
  }
  DrawRects(mDirtyRects);
  const IRECT window(0.f, 0.f, static_cast<float>(WindowWidthPixels()), static_cast<float>(WindowHeightPixels()));
  for (const IRECT& r : mDirtyRects)
  {
    // This rounds as DrawRects does, so the reported pixels match the painted ones. changedPixels
    // gets one box around them all, which can include pixels that were not redrawn.
    const IRECT px = r.GetScaled(GetTotalScale()).GetPixelAligned().Intersect(window);
    if (!px.HasNoArea())
      mChangedPixels.push_back(px);
  }
  if (changedPixels)
    *changedPixels = region.GetScaled(GetTotalScale()).GetPixelAligned().Intersect(window);
  return true;
}

// Paints the whole editor at the current total scale and leaves the dirty flags alone, so the next
// frame still draws what was pending.
void IGraphics::DrawInto(cairo_t* target)
{
  AssertUIThread();
  cairo_save(target);
  cairo_scale(target, GetTotalScale(), GetTotalScale());
  DrawRegion(target, IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)));
  cairo_restore(target);
}

bool IGraphics::WritePNG(const char* path) const
{
  return mSurface && cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}

IColor IGraphics::GetPixel(int px, int py) const
{
  if (!mSurface || px < 0 || py < 0 || px >= cairo_image_surface_get_width(mSurface) ||
      py >= cairo_image_surface_get_height(mSurface))
    return COLOR_TRANSPARENT;
  // Cairo requires a flush before its image data is read directly.
  cairo_surface_flush(mSurface);
  const unsigned char* row = cairo_image_surface_get_data(mSurface) + py * cairo_image_surface_get_stride(mSurface);
  uint32_t v;
  std::memcpy(&v, row + 4 * px, 4);
  const int a = static_cast<int>(v >> 24);
  // ARGB32 stores colours multiplied by alpha, which is undone here with rounding: alpha 128 and
  // stored 64 give (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 and avoids the division.
  auto un = [a](uint32_t c) { return a == 0 ? 0 : std::min(255, static_cast<int>((c * 255 + a / 2) / a)); };
  return IColor(a, un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF));
}

// ---- Overlays ----

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  AssertUIThread();
  if (mMenu)
  {
    // An open menu is dismissed as if by Escape, so its owner hears of the end before the new menu
    // appears.
    mMenu->OnKeyDown(IKeyPress("", kVK_ESCAPE));
    FinishOverlays();
  }
  mMenu = std::make_unique<PopupMenuOverlay>(*this, control, menu, bounds, valIdx);
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx, ETextEntryLeave onLeave)
{
  AssertUIThread();
  if (mTextEntry)
  {
    // The previous entry is settled and its owner informed before it is replaced; there is one
    // entry at a time.
    mTextEntry->Leave();
    FinishOverlays();
  }
  mTextEntry = std::make_unique<TextEntryOverlay>(*this, control, text, bounds, str, valIdx, onLeave);
  if (mFocusHook)
    mFocusHook(true);
}

EMsgBoxResult IGraphics::ShowMessageBox(const char* text, const char* title, EMsgBoxType type,
                                        std::function<void(EMsgBoxResult)> completion)
{
  AssertUIThread();
  // Boxes queue up and show one at a time, so the strings are copied. The call returns kNoResult
  // at once, and the answer arrives through completion.
  mPendingBoxes.push_back(PendingBox{text ? text : "", title ? title : "", type, std::move(completion)});
  if (!mMsgBox)
    ShowNextMessageBox();
  return kNoResult;
}

void IGraphics::ShowNextMessageBox()
{
  if (mPendingBoxes.empty())
    return;
  PendingBox box = std::move(mPendingBoxes.front());
  mPendingBoxes.erase(mPendingBoxes.begin());
  mMsgBox = std::make_unique<MessageBoxOverlay>(*this, std::move(box.text), std::move(box.title), box.type,
                                                std::move(box.completion));
}

// Closes finished overlays, then calls back: the overlay is gone before anyone hears of its result.
void IGraphics::FinishOverlays()
{
  // Noted beforehand, because closing resets the pointers that this test reads.
  const bool closing = (mMsgBox && mMsgBox->Finished()) || (mMenu && mMenu->Finished()) ||
                       (mTextEntry && mTextEntry->Finished());
  CloseFinishedOverlays();
  if (closing)
    RefreshMouseOver();
}

void IGraphics::RefreshMouseOver()
{
  // A box, a menu or a captured press has the mouse, so the hover state is left alone until it
  // ends.
  if (!mEnableMouseOver || mMsgBox || mMenu || mPress.captured)
    return;
  if (mPointer.in)
    UpdateMouseOver(mPointer.x, mPointer.y, IMouseMod());
  else if (IControl* c = std::exchange(mMouseOverControl, nullptr))
    c->OnMouseOut();
}

void IGraphics::CloseFinishedOverlays()
{
  if (mMsgBox && mMsgBox->Finished())
  {
    // Moving the box out of mMsgBox frees the slot, and the result is read before the box is
    // destroyed.
    std::unique_ptr<MessageBoxOverlay> box = std::move(mMsgBox);
    SetAreaDirty(IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)));
    auto completion = box->TakeCompletion();
    const EMsgBoxResult result = box->Result();
    box.reset();
    // The next waiting box opens before completion runs, so a box requested by completion lines up
    // behind those already queued.
    ShowNextMessageBox();
    if (completion)
      completion(result);
  }
  if (mMenu && mMenu->Finished())
  {
    std::unique_ptr<PopupMenuOverlay> menu = std::move(mMenu);
    SetAreaDirty(menu->Bounds());
    IControl* owner = menu->Owner();
    IPopupMenu* chosen = menu->Chosen();
    const int valIdx = menu->ValIdx();
    menu.reset();
    // The chosen menu is used after the overlay is destroyed, so it has to outlive the overlay.
    owner->OnPopupMenuSelection(chosen, valIdx);
  }
  if (mTextEntry && mTextEntry->Finished())
    EndTextEntry();
}

void IGraphics::EndTextEntry()
{
  std::unique_ptr<TextEntryOverlay> entry = std::move(mTextEntry);
  SetAreaDirty(entry->Bounds());
  IControl* owner = entry->Owner();
  const int valIdx = entry->ValIdx();
  const std::string text = entry->Text();
  const bool committed = entry->Committed();
  entry.reset();
  // The owner may have hidden its text during the entry, as ICaptionControl does, and must now
  // draw it again.
  owner->SetDirty(false);
  if (mFocusHook)
    mFocusHook(false);
  if (!committed)
    return;
  // Text for a bound value is parsed and set as a user edit; text that does not parse is dropped
  // and the value stays. An index of -1 or an unbound value hands the raw text to the owner.
  const IParam* param = valIdx >= 0 ? owner->GetParam(valIdx) : nullptr;
  double value = 0.;
  if (!param)
    owner->OnTextEntryCompletion(text.c_str(), valIdx);
  else if (ParseParamText(*param, text.c_str(), value))
    owner->SetValueFromUserInput(param->ToNormalized(value), valIdx);
}

// Closes without delivering a result, unlike FinishOverlays. A null control matches any owner.
void IGraphics::CloseOverlaysOf(const IControl* control)
{
  if (mMenu && (!control || mMenu->Owner() == control))
  {
    SetAreaDirty(mMenu->Bounds());
    mMenu.reset();
  }
  if (mTextEntry && (!control || mTextEntry->Owner() == control))
  {
    SetAreaDirty(mTextEntry->Bounds());
    mTextEntry.reset();
    if (mFocusHook)
      mFocusHook(false);
  }
}

bool IGraphics::IsPopupMenuOpen() const { return mMenu != nullptr; }
bool IGraphics::IsTextEntryOpen() const { return mTextEntry != nullptr; }
bool IGraphics::IsMessageBoxOpen() const { return mMsgBox != nullptr; }
IControl* IGraphics::GetTextEntryControl() const { return mTextEntry ? mTextEntry->Owner() : nullptr; }
std::string IGraphics::GetTextEntryText() const { return mTextEntry ? mTextEntry->Text() : std::string(); }
int IGraphics::GetPopupMenuDepth() const { return mMenu ? mMenu->Depth() : 0; }
std::string IGraphics::GetMessageBoxText() const { return mMsgBox ? mMsgBox->Text() : std::string(); }

IRECT IGraphics::GetPopupMenuItemRect(int level, int itemIdx) const
{
  return mMenu ? mMenu->ItemRect(level, itemIdx) : IRECT();
}

IRECT IGraphics::GetMessageBoxButtonRect(EMsgBoxResult button) const
{
  return mMsgBox ? mMsgBox->ButtonRect(button) : IRECT();
}

// ---- Cursor and URLs ----

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  // The previous cursor is returned so that a caller can put it back. The hook runs only on a real
  // change.
  const ECursor previous = mCursor;
  mCursor = cursor;
  if (cursor != previous && mCursorHook)
    mCursorHook(cursor);
  return previous;
}

namespace
{
bool IsOpenableURL(const char* url)
{
  if (!url || std::strlen(url) <= 8)
    return false;
  for (int i = 0; i < 8; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != "https://"[i])
      return false;
  // A third slash would mean an empty host name.
  if (url[8] == '/')
    return false;
  // Spaces, control characters and DEL are refused; bytes from 0x80 up pass.
  for (const char* p = url; *p; ++p)
    if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7F)
      return false;
  return true;
}
} // namespace

bool IGraphics::OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg,
                        const char* errMsgOnFailure)
{
  AssertUIThread();
  if (!IsOpenableURL(url))
    return false;
  // Copies are needed because the lambda may run long after this call, when the caller's strings
  // may be gone.
  const std::string address = url, title = msgWindowTitle ? msgWindowTitle : "";
  const std::string failure = errMsgOnFailure ? errMsgOnFailure : "";
  auto open = [this, address, title, failure] {
    const bool opened = mURLOpener && mURLOpener(address.c_str());
    if (!opened && !failure.empty())
      ShowMessageBox(failure.c_str(), title.c_str(), kMB_OK);
    return opened;
  };
  if (!confirmMsg)
    return open();
  ShowMessageBox(confirmMsg, title.c_str(), kMB_YESNO, [open](EMsgBoxResult r) {
    if (r == kYES)
      open();
  });
  // The question is still open at this point, so false here means not opened yet, whatever the
  // user answers later.
  return false;
}

// ---- IEditorUI and values from controls ----

void IGraphics::SetParamValueFromDelegate(int paramIdx, double normalizedValue)
{
  for (size_t i = 0; i < mControls.size(); ++i)
  {
    IControl* c = mControls[i].get();
    for (int v = 0; v < c->NVals(); ++v)
      if (c->GetParamIdx(v) == paramIdx)
        c->SetValueFromDelegate(normalizedValue, v);
  }
}

void IGraphics::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (IControl* c = GetControlWithTag(ctrlTag))
    c->OnMsgFromDelegate(msgTag, dataSize, data);
}

void IGraphics::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (IControl* c = GetControlWithTag(ctrlTag))
    c->SetValueFromDelegate(normalizedValue);
}

void IGraphics::SendParameterValueFromUI(IControl* from, int paramIdx, double normalizedValue)
{
  // An index the delegate does not know is dropped before anything is sent.
  if (!mDelegate.GetParam(paramIdx))
    return;
  mDelegate.SendParameterValueFromUI(paramIdx, normalizedValue);
  for (size_t i = 0; i < mControls.size(); ++i)
  {
    IControl* c = mControls[i].get();
    // The sender already holds the value. The others take it through SetValueFromDelegate, which
    // redraws without sending, so the update cannot circle back.
    if (c == from)
      continue;
    for (int v = 0; v < c->NVals(); ++v)
      if (c->GetParamIdx(v) == paramIdx)
        c->SetValueFromDelegate(normalizedValue, v);
  }
}
} // namespace igraphics

// The editor of a plug-in: made by the plug-in's mMakeGraphicsFunc, given the last closed editor's
// size and draw scale, laid out, and shown with the current parameter values.
bool IEditorDelegate::CreateUI()
{
  if (mGraphics)
    return true;
  if (!mMakeGraphicsFunc)
    return false;
  igraphics::IGraphics* g = mMakeGraphicsFunc();
  if (!g)
    return false;
  // mEditorUI owns the editor; mGraphics is a plain pointer to the same object.
  mEditorUI.reset(g);
  mGraphics = g;
  // A draw scale above 0 shows that an earlier editor stored its size on closing. Restoring it
  // first lets the layout work with the final size.
  if (mClosedEditor.drawScale > 0.f)
    g->Resize(mClosedEditor.width, mClosedEditor.height, mClosedEditor.drawScale, true);
  if (mLayoutFunc)
    mLayoutFunc(g);
  // Values are sent after the layout, once there are controls to receive them.
  SendCurrentParamValuesFromDelegate();
  g->SetAllControlsDirty();
  return true;
}
} // namespace iplug
