#pragma once
// The editor: a design space of Width() x Height() units, drawn with Cairo at a draw scale (logical
// pixels per unit) times the platform window scale (physical pixels per logical pixel). It owns the
// controls, delivers mouse and key events to them, draws them (only what is dirty) into its backing
// image, and shows popup menus, a text entry and message boxes as overlays above the controls.
// It is also the IEditorUI through which the plug-in (IEditorDelegate) pushes values and messages.
//
// Everything is [ui-thread]: create, use and destroy an IGraphics on one thread (asserted in debug).
//
// A platform view (X11 window) drives it like this:
//  - Frames (at most FPS() per second): DrawFrame(); when it returns true, copy GetSurface() (or only the
//    returned pixel rectangle of it) to the window. On expose, copy without drawing. A frame is due when
//    HasRedrawRequest() (the redraw-request hook says when that becomes true), and regularly besides
//    (every idle tick at least), for controls whose own IsDirty looks at something else.
//  - Events: OnWindowButtonPress/Release/Motion/Leave (window pixels), OnKeyDown, or the design-unit
//    entry points OnMouseDown etc.
//  - Hooks: SetCursorHook (cursor changes), SetKeyboardFocusHook (text entry open/closed),
//    SetURLOpener (what OpenURL runs).
//  - SetPlatformWindowScale when the host sets the content scale.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "IControl.h"
#include "IEditorDelegate.h"
#include "IGraphicsStructs.h"
#include "IPopupMenu.h"
#include "ISVG.h"
#include "IText.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace iplug
{
namespace igraphics
{
class FontCache;
struct ShapedText;
struct TextCarets;
class BoxFill;
class TextMasks;
class IPanelControl;
class PopupMenuOverlay;
class TextEntryOverlay;
class MessageBoxOverlay;

inline constexpr float kMinDrawScale = 0.5f;
inline constexpr float kMaxDrawScale = 4.f;
inline constexpr float kMinPlatformScale = 1.f;
inline constexpr float kMaxPlatformScale = 4.f;
// Two presses of one button within this time and distance on one control make a double click (window
// entry points).
inline constexpr uint32_t kDoubleClickMs = 400;
inline constexpr float kDoubleClickPixels = 4.f;

class IGraphics : public IEditorUI
{
public:
  IGraphics(IEditorDelegate& dlg, int width, int height, int fps = 60, float drawScale = 1.f);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IEditorDelegate* GetDelegate() const { return &mDelegate; }

  // ---- Size and scale ----
  int Width() const { return mWidth; }   // design units
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetPlatformWindowScale() const { return mPlatformScale; }
  float GetTotalScale() const { return mDrawScale * mPlatformScale; }
  // Window size in logical pixels (design x draw scale) and in physical pixels (x platform scale),
  // truncated to whole pixels.
  int WindowWidth() const;
  int WindowHeight() const;
  int WindowWidthPixels() const;
  int WindowHeightPixels() const;
  // Sets the design size and the draw scale (clamped to kMinDrawScale..kMaxDrawScale; a value that is
  // not finite keeps the current one) and redraws everything. With needsPlatformResize the new physical
  // window size (truncated to whole pixels) goes to IEditorDelegate::EditorResizeFromUI. With
  // SetLayoutOnResize(true) a change of the design size runs the delegate's layout again.
  void Resize(int width, int height, float drawScale, bool needsPlatformResize = true);
  // [view] The platform window scale (clamped to kMinPlatformScale..kMaxPlatformScale); redraws all.
  void SetPlatformWindowScale(float scale);
  void SetLayoutOnResize(bool layoutOnResize) { mLayoutOnResize = layoutOnResize; }

  // ---- Controls ----
  // Takes ownership; the control is drawn above every control attached before it. Returns it.
  IControl* AttachControl(IControl* control, int ctrlTag = kNoTag, const char* group = "");
  // A solid background below every control (an IPanelControl over the whole design space).
  void AttachPanelBackground(const IPattern& pattern);
  // The colour of the background panel; transparent while there is none.
  IColor GetBackgroundColor() const;
  int NControls() const { return static_cast<int>(mControls.size()); }
  // Changes whenever a control is attached or removed, and no two editors of the process share a value:
  // a control found earlier is still there while the serial stays the same.
  uint64_t GetControlsSerial() const { return mControlsSerial; }
  IControl* GetControl(int index) const;
  // The first control attached with the tag; nullptr when none.
  IControl* GetControlWithTag(int ctrlTag) const;
  void ForControlInGroup(const char* group, const std::function<void(IControl*)>& func) const;
  void ForAllControls(const std::function<void(IControl*)>& func) const;
  // Removes and deletes every control. Overlays opened by a control are closed first without calling
  // it back; a drag in progress loses its control (the host's edit is still ended at the release).
  // Safe to call from inside a control's own event handler: deletion then waits until the event ends.
  void RemoveAllControls();
  void SetAllControlsDirty();
  // Redraws an area in the next frame (e.g. one that a control has left).
  void SetAreaDirty(const IRECT& area)
  {
    mAreaDirty = mAreaDirty.Union(area);
    MarkForRedraw();
  }
  // Mouse-over and mouse-out events for the controls (off by default).
  void EnableMouseOver(bool enable);
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  // After an overlay closed or the controls were laid out anew: the control under the pointer is the
  // one hovered (none when the pointer is away).
  void RefreshMouseOver();
  // The topmost visible control that does not ignore the mouse and is hit at the point.
  IControl* GetMouseControl(float x, float y) const;

  // ---- Frame ----
  // [view] Whether a redraw was asked for since the last IsDirty (a control's SetDirty, an area, a
  // resize or rebuild): one flag, no scan. What a control's own IsDirty would find by looking elsewhere
  // shows only in IsDirty.
  bool HasRedrawRequest() const { return mRedrawRequested; }
  // [view] Called when the first redraw request after an IsDirty arrives (not for the ones after it),
  // so that the view can schedule a frame.
  void SetRedrawRequestHook(std::function<void()> hook) { mRedrawRequestHook = std::move(hook); }
  // Used by IControl::SetDirty and the editor's own redraw requests.
  void MarkForRedraw()
  {
    if (mRedrawRequested)
      return;
    mRedrawRequested = true;
    if (mRedrawRequestHook)
      mRedrawRequestHook();
  }
  // Asks every control's IsDirty (all of them: IsDirty may do work) and clears their flags, so a control
  // that asks for a redraw while being drawn is drawn again in the next frame. True when anything is
  // dirty, with the union of the dirty rectangles (design units) in region.
  bool IsDirty(IRECT& region);
  // Redraws the region into the backing surface: background, every visible control that meets it (in
  // attachment order), then the overlays.
  void Draw(const IRECT& region);
  // [view] One frame: IsDirty, then a redraw of the dirty rectangles only, each under its own clip and
  // from the last opaque panel that covers it (apart ones stay apart).
  // Returns false and draws nothing when nothing is dirty; else true with the union of the redrawn
  // areas in physical window pixels (whole pixels).
  bool DrawFrame(IRECT* changedPixels = nullptr);
  // [view] The rectangles the last DrawFrame redrew, in physical window pixels (whole pixels), each
  // apart from the others: a view copies only these.
  const std::vector<IRECT>& GetChangedPixelRects() const { return mChangedPixels; }
  // [view] The backing image (CAIRO_FORMAT_ARGB32, premultiplied, WindowWidthPixels() x
  // WindowHeightPixels()); valid until the next resize or scale change.
  cairo_surface_t* GetSurface() const { return mSurface; }
  // [view] Where the backing image's pixels live: the factory returns a new CAIRO_FORMAT_ARGB32 image
  // surface of the size asked for (e.g. over memory shared with the display server), or null for a plain
  // one; it is asked now and at every resize. Null goes back to plain surfaces. Redraws everything.
  using SurfaceFactory = std::function<cairo_surface_t*(int width, int height)>;
  void SetSurfaceFactory(SurfaceFactory factory);
  // [view] Draws the whole editor into any Cairo context whose user space is physical pixels.
  void DrawInto(cairo_t* target);
  // Frames fill boxes of whole pixels without Cairo (the same pixels, in a fraction of the time); off,
  // every fill goes through Cairo, to compare the two.
  void SetDirectFills(bool enable) { mDirectFillsEnabled = enable; }
  // Frames draw short texts they drew before from kept masks (the same pixels); off, every text goes
  // through Cairo's text path, to compare the two.
  void SetDirectText(bool enable) { mDirectTextEnabled = enable; }
  // Writes the backing image as a PNG (after DrawFrame or Draw). False on failure.
  bool WritePNG(const char* path) const;
  // Pixel (A, R, G, B, not premultiplied) of the backing image at physical pixel (px, py).
  IColor GetPixel(int px, int py) const;
  // How many control draws the last Draw made (0 when nothing was dirty; a control that meets two apart
  // dirty rectangles is drawn, and counted, once for each).
  int NControlsDrawnLastFrame() const { return mControlsDrawn; }

  // ---- Drawing (inside Draw only; design units; blend nullptr = default) ----
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  // The corner radius is limited to half the shorter side.
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                     const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                     const IBlend* blend = nullptr, float thickness = 1.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                   float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                  float thickness = 1.f);
  // Angles in degrees, 0 at the top, growing clockwise; drawn from a1 to a2 (a2 > a1).
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
               const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  // One line of UTF-8 text in bounds, placed by the style's alignments (no wrapping or clipping).
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // The text's advance width; bounds becomes the box the text takes inside bounds (by alignment): for
  // an empty bounds R - L is the width. Usable at any time, not only inside Draw.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  // Where the caret goes at each character boundary of the text and where each character's glyphs lie,
  // from the text's left edge as DrawText places it, in MeasureText's units (detail/TextShaper.h).
  void MeasureCarets(const IText& text, const char* str, TextCarets& out) const;
  void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr);
  // Restricts the rest of the current control's Draw to bounds (undone when that Draw returns).
  void ClipToRect(const IRECT& bounds);
  // Can drawing in bounds change a pixel of the part being redrawn? True outside a Draw.
  bool ClipMeets(const IRECT& bounds) const;

  // ---- Resources ----
  // Registers a TrueType/OpenType font under fontID: from an embedded resource (IGraphicsResources.h)
  // or from bytes (copied). Loading an ID again keeps the first font and returns true. Text drawn with
  // a font ID that was never loaded falls back to the first font loaded.
  bool LoadFont(const char* fontID, const char* resourceName);
  bool LoadFont(const char* fontID, const void* data, int dataSize);
  // An SVG from an embedded resource or from bytes; an invalid ISVG when it cannot be parsed.
  ISVG LoadSVG(const char* resourceName, const char* units = "px", float dpi = 72.f);
  ISVG LoadSVGFromData(const void* data, int dataSize, const char* units = "px", float dpi = 72.f);

  // ---- Overlays ----
  // Shows the menu under (or above) bounds; the choice returns through control.OnPopupMenuSelection
  // (nullptr when dismissed). Menus longer than the editor scroll. A menu already open is dismissed.
  // The menu must stay alive while it is open (removing the control closes it without a callback).
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  // A one-line entry over bounds holding str (all selected), in the style's text-entry colours, with at
  // most control.GetTextEntryLength() characters. Return commits, Escape cancels; a click outside (or a
  // new entry opening over it) does what onLeave says. When value valIdx of the control is bound to a
  // parameter, the framework converts the text through the parameter (a display text or a number; other
  // text changes nothing) and sets it as user input; otherwise (valIdx -1, or an unbound value)
  // control.OnTextEntryCompletion(text, valIdx) gets it.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str = "",
                       int valIdx = 0, ETextEntryLeave onLeave = ETextEntryLeave::Commit);
  // Asynchronous: shows the box (queued behind one already open) and returns kNoResult; the answer
  // goes to completion (when given). Return answers OK / Yes, Escape answers OK / No. A box still open
  // when the editor closes is dropped without calling its completion.
  EMsgBoxResult ShowMessageBox(const char* text, const char* title, EMsgBoxType type,
                               std::function<void(EMsgBoxResult)> completion = nullptr);
  bool IsPopupMenuOpen() const;
  bool IsTextEntryOpen() const;
  bool IsMessageBoxOpen() const;
  // The control whose text entry is open, nullptr when none.
  IControl* GetTextEntryControl() const;
  // The text in the open entry ("" when none).
  std::string GetTextEntryText() const;
  // For tests and views: where an open overlay shows something (design units; empty when not shown).
  // level 0 is the top menu, 1 an open submenu and so on; an item scrolled out of view is empty.
  IRECT GetPopupMenuItemRect(int level, int itemIdx) const;
  int GetPopupMenuDepth() const;
  IRECT GetMessageBoxButtonRect(EMsgBoxResult button) const;
  std::string GetMessageBoxText() const;

  // ---- Mouse and keys in design units ----
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // Movement without a button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The mouse left the editor.
  void OnMouseOut();
  // delta +1 per notch away from the user.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // True when the editor used the key (an open overlay takes every key); false lets the host have it.
  bool OnKeyDown(float x, float y, const IKeyPress& key);

  // ---- [view] Mouse in physical window pixels ----
  // X11 buttons: 1 left, 2 middle, 3 right, 4/5 wheel up/down, 6/7 sideways (ignored); wheel buttons
  // never count as presses. A second press of one button within kDoubleClickMs and kDoubleClickPixels
  // that lands on the same control object (or the same open overlay) as the first goes only to
  // OnMouseDblClick; a rebuild in between (RemoveAllControls) or a press on something else starts a new
  // pair. Motion with a button held is a drag (deltas from the last event).
  void OnWindowButtonPress(float px, float py, int button, const IMouseMod& mod, uint32_t timeMs);
  void OnWindowButtonRelease(float px, float py, int button, const IMouseMod& mod);
  void OnWindowMotion(float px, float py, const IMouseMod& mod);
  void OnWindowLeave();
  // Physical window pixels to design units.
  float PixelsToDesign(float px) const { return px / GetTotalScale(); }

  // ---- Cursor, URLs, focus ----
  // Sets the cursor the editor wants; returns the previous kind. The cursor hook learns each change.
  ECursor SetMouseCursor(ECursor cursor = ECursor::ARROW);
  ECursor GetMouseCursor() const { return mCursor; }
  void SetCursorHook(std::function<void(ECursor)> hook) { mCursorHook = std::move(hook); }
  // Opens an https address through the URL opener (which the view installs; none: nothing opens).
  // Other schemes and addresses with spaces or control characters are refused. With confirmMsg a
  // yes/no box asks first (the address then opens on Yes); with errMsgOnFailure a failure is shown.
  // Returns whether the address was handed to the opener (false while a confirmation is pending).
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr);
  void SetURLOpener(std::function<bool(const char* url)> opener) { mURLOpener = std::move(opener); }
  // Called with true when a text entry opens (the view should take keyboard focus), false when it ends.
  void SetKeyboardFocusHook(std::function<void(bool)> hook) { mFocusHook = std::move(hook); }

  // ---- IEditorUI ----
  void SetParamValueFromDelegate(int paramIdx, double normalizedValue) override;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) override;
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;

  // ---- Used by IControl ----
  // A bound value changed by the user: sends it to the plug-in and shows it on every other control
  // bound to the same parameter.
  void SendParameterValueFromUI(IControl* from, int paramIdx, double normalizedValue);
  // The font cache, for overlays.
  FontCache& Fonts() const { return *mFonts; }

private:
  // Deletion of removed controls waits until the outermost event or frame has finished.
  struct EventScope
  {
    IGraphics& g;
    explicit EventScope(IGraphics& graphics) : g(graphics) { ++g.mEventDepth; }
    ~EventScope()
    {
      if (--g.mEventDepth == 0)
        g.mRemovedControls.clear();
    }
  };
  struct PressState
  {
    IControl* captured = nullptr;
    std::vector<int> editParams; // parameters whose host edit began with the press
    bool overlayPress = false;   // the press went to an overlay
    // Window entry points.
    int button = 0; // the button held, 0 for none
    float lastX = 0.f, lastY = 0.f;
    // The press that a next one may pair with: its button (0 for none), time, pixel and what it
    // landed on (an overlay or a control, in the controls' generation of that time).
    uint32_t lastPressTime = 0;
    int lastPressButton = 0;
    float lastPressPX = -1e9f, lastPressPY = -1e9f;
    const void* lastPressTarget = nullptr;
    unsigned lastPressGeneration = 0;
  };

  void AssertUIThread() const;
  // A backing image of the window's size, unless the current one has it already (or always).
  void CreateSurface(bool always = false);
  void KeepPointerAcrossScales(float oldScale);
  void DrawRects(const std::vector<IRECT>& rects);
  void DrawRegion(cairo_t* cr, const IRECT& area);
  // The last visible opaque control that covers the area; NControls() when there is none.
  size_t FirstVisibleControl(const IRECT& area) const;
  std::vector<int> BeginParamEdits(IControl* control);
  void EndParamEdits(const std::vector<int>& params);
  // What a press at the point lands on: the open overlay that takes it (a text entry counts as the
  // control that opened it), else the control under it.
  const void* PressTarget(float x, float y) const;
  bool PairsWithLastPress(float px, float py, int button, uint32_t timeMs, const void* target) const;
  bool PressOverlay(float x, float y, const IMouseMod& mod, bool dblClick);
  void PressControl(float x, float y, const IMouseMod& mod, bool dblClick);
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  // Where the pointer was last seen over the editor, in design units.
  void NotePointer(float x, float y) { mPointer = {x, y, true}; }
  void CloseOverlaysOf(const IControl* control);
  void FinishOverlays();
  void CloseFinishedOverlays();
  void EndTextEntry();
  void ShowNextMessageBox();
  // For the overlays' drawing.
  void PushClip(const IRECT& r);
  void PopClip();
  void Fill(const IColor& color, const IBlend* blend);
  void Stroke(const IColor& color, const IBlend* blend, float thickness);
  // A fill of whole pixels inside a clip of whole pixels, made without Cairo (the same pixels); false
  // when Cairo has to make it.
  bool FillBoxDirectly(const IColor& color, const IRECT& bounds, const IBlend* blend);
  // Draws the text from its kept mask when the frame's clip is a known box; false otherwise.
  bool DrawTextDirectly(const IText& text, std::string_view str, const ShapedText& shaped, float x, float y,
                        const IBlend* blend);
  // A horizontal or vertical line of whole pixels, filled as the box its stroke covers; false when
  // Cairo has to stroke it.
  bool DrawLineDirectly(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                        float thickness);
  // The drawing context, with the frame's state for the rectangle and the control being drawn made
  // first if it is not made yet.
  cairo_t* Ctx();
  // The clip as far as direct fills need it, after the current clip is cut to r (design units).
  void NarrowKnownClip(const IRECT& r);

  friend class PopupMenuOverlay;
  friend class TextEntryOverlay;
  friend class MessageBoxOverlay;

  IEditorDelegate& mDelegate;
  int mWidth, mHeight, mFPS;
  float mDrawScale = 1.f;
  float mPlatformScale = 1.f;
  bool mLayoutOnResize = false;
  bool mEnableMouseOver = false;
  std::thread::id mUIThread;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::vector<std::unique_ptr<IControl>> mRemovedControls; // deleted when the current event ends
  // The first control attached with each tag, so that a tag is found without a scan of every control
  // (the meters' messages and the idle tick look them up on every tick).
  std::vector<std::pair<int, IControl*>> mTagged;
  int mEventDepth = 0;
  uint64_t mControlsSerial = 0;
  unsigned mGeneration = 0; // counts RemoveAllControls, so events notice their control went away
  IControl* mMouseOverControl = nullptr;
  IPanelControl* mBackground = nullptr; // from AttachPanelBackground
  PressState mPress;
  struct
  {
    float x = 0.f, y = 0.f;
    bool in = false; // false until the pointer moves over the editor, and after it left
  } mPointer;

  std::unique_ptr<FontCache> mFonts;
  cairo_surface_t* mSurface = nullptr;
  SurfaceFactory mSurfaceFactory;
  cairo_t* mCtx = nullptr; // the drawing context while Draw runs
  // While a frame draws into the backing image: the clip in physical pixels when it is exactly that
  // box (else box is false), saved and restored with Cairo's state, and the direct fills.
  struct KnownClip
  {
    IRECT px;
    bool box = false;
  };
  KnownClip mClip;
  std::vector<KnownClip> mClipStack;
  bool mDirectFills = false;
  bool mDirectFillsEnabled = true;
  std::unique_ptr<BoxFill> mBoxFill;
  bool mDirectTextEnabled = true;
  // While a frame draws a rectangle, Cairo's state for it (saved, clipped to px, scaled) and for the
  // control being drawn (saved) are made only when a drawing call goes through Cairo (Ctx).
  struct LazyState
  {
    bool on = false;
    bool clip = false;    // the rectangle needs a clip
    bool region = false;  // the rectangle's state is made
    bool inControl = false;
    bool control = false; // the control's state is made
    IRECT px;
  };
  LazyState mLazy;
  std::unique_ptr<TextMasks> mTextMasks; // made at the first text drawn directly
  int mControlsDrawn = 0;
  std::vector<IRECT> mDirtyRects; // of the last IsDirty
  std::vector<IRECT> mScratchRects, mScratchParts; // IsDirty's, kept between frames
  std::vector<IRECT> mChangedPixels; // of the last DrawFrame
  bool mAllDirty = true;
  bool mRedrawRequested = true; // since the last IsDirty
  std::function<void()> mRedrawRequestHook;

  std::unique_ptr<PopupMenuOverlay> mMenu;
  std::unique_ptr<TextEntryOverlay> mTextEntry;
  std::unique_ptr<MessageBoxOverlay> mMsgBox;
  struct PendingBox
  {
    std::string text, title;
    EMsgBoxType type;
    std::function<void(EMsgBoxResult)> completion;
  };
  std::vector<PendingBox> mPendingBoxes;
  IRECT mAreaDirty;

  ECursor mCursor = ECursor::ARROW;
  std::function<void(ECursor)> mCursorHook;
  std::function<bool(const char*)> mURLOpener;
  std::function<void(bool)> mFocusHook;
};
} // namespace igraphics
} // namespace iplug
