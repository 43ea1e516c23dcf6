// The frame step: every control's IsDirty is asked each frame, only what is dirty is redrawn, and a
// frame with nothing dirty draws nothing.
#include <cairo.h>

#include <cstring>
#include <functional>

#include "GraphicsTestSupport.h"
#include "IControls.h"

namespace graphics_test
{
namespace
{
// Counts how often the frame asks it whether it is dirty, and can claim to be dirty without having
// requested a redraw.
class CountingControl : public ProbeControl
{
public:
  CountingControl(const IRECT& r, const IColor& c) : ProbeControl(r, c, nullptr) {}
  bool IsDirty() override
  {
    ++polls;
    // forceDirty is not cleared by drawing. The control stays dirty in each frame until a test
    // resets it.
    return ProbeControl::IsDirty() || forceDirty;
  }
  int polls = 0;
  bool forceDirty = false;
};

struct Frame
{
  TestDelegate dlg;
  IGraphics g{dlg, 300, 100};
  // The controls are made by Add, which uses the editor, so they have to be declared after it.
  // They stand side by side, each 100 units wide, without overlap.
  CountingControl* a = Add(IRECT(0, 0, 100, 100), IColor(255, 200, 0, 0));
  CountingControl* b = Add(IRECT(100, 0, 200, 100), IColor(255, 0, 200, 0));
  CountingControl* c = Add(IRECT(200, 0, 300, 100), IColor(255, 0, 0, 200));

  CountingControl* Add(const IRECT& r, const IColor& color)
  {
    auto* ctl = new CountingControl(r, color);
    g.AttachControl(ctl);
    return ctl;
  }
};
} // namespace

TEST(Frame, NothingDirtyDrawsNothingButStillAsksEveryControl)
{
  Frame f;
  ASSERT_TRUE(f.g.DrawFrame());
  EXPECT_EQ(f.g.NControlsDrawnLastFrame(), 3);
  const int draws = f.a->draws + f.b->draws + f.c->draws;
  EXPECT_FALSE(f.g.DrawFrame());
  EXPECT_EQ(f.g.NControlsDrawnLastFrame(), 0);
  EXPECT_EQ(f.a->draws + f.b->draws + f.c->draws, draws);
  // Two frames give two polls: each control is asked once per frame, also in the frame that draws
  // nothing.
  EXPECT_EQ(f.a->polls, 2);
  EXPECT_EQ(f.c->polls, 2);
  f.a->forceDirty = true; // asked even when an earlier control is already dirty
  EXPECT_TRUE(f.g.DrawFrame());
  EXPECT_EQ(f.c->polls, 3);
}

TEST(Frame, OnlyTheDirtyRegionIsRedrawn)
{
  Frame f;
  f.g.DrawFrame();
  f.b->mColor = COLOR_WHITE;
  // Writing the colour straight into the field requests nothing, so the control has to be marked
  // by hand.
  f.b->SetDirty(false);
  IRECT px;
  ASSERT_TRUE(f.g.DrawFrame(&px));
  EXPECT_EQ(f.g.NControlsDrawnLastFrame(), 1);
  EXPECT_EQ(px, IRECT(100, 0, 200, 100));
  EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), COLOR_WHITE));
  EXPECT_TRUE(Near(PixelAt(f.g, 50, 50), IColor(255, 200, 0, 0)));
}

TEST(Frame, ApartDirtyControlsDoNotRedrawWhatLiesBetween)
{
  Frame f;
  f.g.DrawFrame();
  // The middle control was already drawn by the first frame, so the later check compares with this
  // count and not with zero.
  const int middle = f.b->draws;
  f.a->SetDirty(false);
  f.c->SetDirty(false);
  IRECT px;
  ASSERT_TRUE(f.g.DrawFrame(&px));
  EXPECT_EQ(f.g.NControlsDrawnLastFrame(), 2);
  EXPECT_EQ(f.b->draws, middle);
  EXPECT_EQ(px, IRECT(0, 0, 300, 100)); // the union
  EXPECT_EQ(f.g.GetChangedPixelRects(), (std::vector<IRECT>{IRECT(0, 0, 100, 100), IRECT(200, 0, 300, 100)}))
    << "each apart, for the view to copy";
  EXPECT_FALSE(f.g.DrawFrame());
  EXPECT_TRUE(f.g.GetChangedPixelRects().empty());
}

TEST(Frame, WhatLiesUnderAnOpaquePanelCoveringTheDirtyAreaIsNotDrawn)
{
  Frame f;
  // The card spans x from 20 to 280, so it lies over parts of all three columns and fully behind
  // the two small controls added next.
  auto* card = new IPanelControl(IRECT(20, 10, 280, 90), IColor(255, 20, 20, 20));
  f.g.AttachControl(card);
  CountingControl* top = f.Add(IRECT(40, 20, 60, 40), IColor(255, 250, 250, 250));
  CountingControl* other = f.Add(IRECT(240, 20, 260, 40), IColor(255, 250, 250, 250));
  f.g.DrawFrame();
  const int below = f.a->draws;
  top->SetDirty(false);
  other->SetDirty(false);
  ASSERT_TRUE(f.g.DrawFrame());
  EXPECT_EQ(f.a->draws, below) << "covered by the card";
  // There are two separate areas, and in each the card and one small control are drawn: 2 x 2 = 4.
  EXPECT_EQ(f.g.NControlsDrawnLastFrame(), 4) << "the card and its control, once for each apart area";
  EXPECT_TRUE(Near(PixelAt(f.g, 50, 30), IColor(255, 250, 250, 250)));
  EXPECT_TRUE(Near(PixelAt(f.g, 30, 30), IColor(255, 20, 20, 20)));
  card->SetPattern(IColor(128, 20, 20, 20)); // translucent: what is below shows, so it is drawn
  top->SetDirty(false);
  ASSERT_TRUE(f.g.DrawFrame());
  // The small control lies over the first column, which now shows through the card and is drawn
  // once more.
  EXPECT_EQ(f.a->draws, below + 1);
}

TEST(Frame, DrawIntoPaintsTheWholeEditorIntoAnotherContext)
{
  Frame f;
  f.g.SetPlatformWindowScale(2.f);
  // 300 x 100 units at a platform scale of 2 need 600 x 200 pixels.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 200);
  cairo_t* cr = cairo_create(s);
  // No frame has been drawn before this, so the whole editor has to be painted without relying on
  // one.
  f.g.DrawInto(cr);
  cairo_destroy(cr);
  // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(s);
  auto pixel = [s](int x, int y) {
    uint32_t v;
    // Rows are stepped by the stride, which may be longer than 4 bytes per pixel times the width.
    // An ARGB32 pixel is one 32-bit number in native byte order, so copying it whole gives the
    // same value on any machine, and the mask then drops alpha.
    std::memcpy(&v, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x, 4);
    return v & 0xFFFFFF;
  };
  // Pixel (100, 100) is design point (50, 50), in the red column, and 200 is 0xC8. Pixel 500 is
  // design x = 250, in the blue one.
  EXPECT_EQ(pixel(100, 100), 0xC80000u);
  EXPECT_EQ(pixel(500, 100), 0x0000C8u);
  cairo_surface_destroy(s);
}

TEST(Frame, HidingRedrawsWhatIsBelow)
{
  Frame f;
  // Covers the middle column fully, so its green can only appear once the cover is gone.
  auto* cover = f.Add(IRECT(50, 0, 250, 100), COLOR_WHITE);
  f.g.DrawFrame();
  EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), COLOR_WHITE));
  cover->Hide(true);
  ASSERT_TRUE(f.g.DrawFrame());
  EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), IColor(255, 0, 200, 0)));
  // A hidden control must not take the mouse either.
  EXPECT_FALSE(cover->IsHit(150, 50) && f.g.GetMouseControl(150, 50) == cover);
}

TEST(Frame, MovingAControlRedrawsTheAreaItLeft)
{
  Frame f;
  auto* mover = f.Add(IRECT(10, 10, 40, 40), COLOR_WHITE);
  f.g.DrawFrame();
  // Both the old and the new place need a redraw. If only the new one were marked, the white
  // square would stay behind at (20, 20).
  mover->SetTargetAndDrawRECTs(IRECT(110, 10, 140, 40));
  ASSERT_TRUE(f.g.DrawFrame());
  EXPECT_TRUE(Near(PixelAt(f.g, 20, 20), IColor(255, 200, 0, 0)));
  EXPECT_TRUE(Near(PixelAt(f.g, 120, 20), COLOR_WHITE));
}

TEST(Frame, AControlDirtiedWhileDrawingIsDrawnInTheNextFrame)
{
  struct SelfDirty : ProbeControl
  {
    using ProbeControl::ProbeControl;
    void Draw(IGraphics& g) override
    {
      ProbeControl::Draw(g);
      // Asks again during its first draw only. Otherwise it would be dirty forever and the third
      // frame below would not come out empty.
      if (draws == 1)
        SetDirty(false);
    }
  };
  TestDelegate dlg;
  IGraphics g(dlg, 100, 100);
  auto* c = new SelfDirty(IRECT(0, 0, 100, 100), COLOR_GRAY, nullptr);
  g.AttachControl(c);
  EXPECT_TRUE(g.DrawFrame());
  // The request made inside Draw has to survive the end of that frame. If the frame cleared the
  // dirty state after drawing, this one would find nothing to do.
  EXPECT_TRUE(g.DrawFrame());
  EXPECT_FALSE(g.DrawFrame());
  EXPECT_EQ(c->draws, 2);
}
} // namespace graphics_test

namespace graphics_test
{
namespace
{
// Dirty in the parts it names; records what its Draw learns of the clip.
class PartsControl : public IControl
{
public:
  PartsControl() : IControl(IRECT(0, 0, 300, 100)) {}
  void GetDirtyRects(std::vector<IRECT>& rects) override { rects = parts; }
  void Draw(IGraphics& g) override
  {
    // Each Draw adds two answers in this order, so the list also shows how many times Draw ran.
    meets.push_back(g.ClipMeets(IRECT(15, 15, 30, 30)));
    meets.push_back(g.ClipMeets(IRECT(150, 50, 160, 60)));
  }
  std::vector<IRECT> parts;
  std::vector<bool> meets;
};
} // namespace

TEST(Frame, OnlyTheDirtyPartsThatAControlNamesAreRedrawn)
{
  TestDelegate dlg;
  IGraphics g{dlg, 300, 100};
  auto* c = new PartsControl;
  g.AttachControl(c);
  g.DrawFrame();
  // The first frame drew everything and left its own answers, which would mix with those of the
  // partial redraw.
  c->meets.clear();
  c->parts = {IRECT(10, 10, 20, 20), IRECT(200, 10, 220, 20)};
  c->SetDirty(false);
  ASSERT_TRUE(g.DrawFrame());
  EXPECT_EQ(g.GetChangedPixelRects(), c->parts);
  // The first part, 10 to 20, overlaps the box that starts at 15 but not the one at 150. The
  // second part, from x = 200, meets neither. That gives true, false, then false, false.
  EXPECT_EQ(c->meets, (std::vector<bool>{true, false, false, false})) << "each part drawn under its own clip";
  EXPECT_TRUE(g.ClipMeets(IRECT(150, 50, 160, 60))) << "outside a Draw";
}

// The view may put the backing image where it likes (memory that the display server reads): the editor
// draws into what the factory makes at every size, and into a plain image when the factory gives none
// or an image it cannot use.
TEST(Frame, TheBackingImageComesFromTheSurfaceFactoryAtEverySize)
{
  struct Case
  {
    const char* what;
    cairo_format_t format;
    int extraWidth;
    bool used;
  };
  for (const Case& c : {Case{"usable", CAIRO_FORMAT_ARGB32, 0, true}, Case{"wrong format", CAIRO_FORMAT_RGB24, 0, false},
                        Case{"wrong size", CAIRO_FORMAT_ARGB32, 1, false}})
  {
    SCOPED_TRACE(c.what);
    Frame f;
    std::vector<cairo_surface_t*> made;
    std::vector<std::pair<int, int>> sizes;
    // Installing the factory makes a new image at once, which is why made.back() can be used right
    // after it.
    f.g.SetSurfaceFactory([&](int w, int h) {
      sizes.emplace_back(w, h);
      made.push_back(cairo_image_surface_create(c.format, w + c.extraWidth, h));
      // One reference goes to the editor and this one stays with the test, so the pointers can
      // still be compared after the editor has dropped an image.
      cairo_surface_reference(made.back()); // kept to look at after the editor lets go
      return made.back();
    });
    // An image of another format, or one a single pixel too wide, is turned down, and the editor
    // must still draw correctly in the checks that follow.
    EXPECT_EQ(f.g.GetSurface() == made.back(), c.used);
    ASSERT_TRUE(f.g.DrawFrame()) << "a new image is drawn whole";
    EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), IColor(255, 0, 200, 0)));
    f.g.Resize(300, 100, 2.f, false);
    // The factory is asked again when the size changes, with pixels and not design units: 300 x
    // 100 at scale 2 is 600 x 200.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{300, 100}, {600, 200}}));
    EXPECT_EQ(f.g.GetSurface() == made.back(), c.used);
    ASSERT_TRUE(f.g.DrawFrame());
    EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), IColor(255, 0, 200, 0)));
    f.g.SetSurfaceFactory(nullptr);
    // Without a factory the editor moves to an image of its own and gives up the one it had.
    EXPECT_NE(f.g.GetSurface(), made.back());
    ASSERT_TRUE(f.g.DrawFrame());
    EXPECT_TRUE(Near(PixelAt(f.g, 150, 50), IColor(255, 0, 200, 0)));
    for (cairo_surface_t* s : made)
    {
      // The one reference left is the test's own. This covers the refused images too, which the
      // editor has to release although it never drew into them.
      EXPECT_EQ(cairo_surface_get_reference_count(s), 1u) << "the editor let go of every image";
      cairo_surface_destroy(s);
    }
  }
}

} // namespace graphics_test

namespace graphics_test
{
// Every way of asking for a redraw raises the one flag that a view checks instead of asking each control,
// and the hook hears of the first request after a frame only; the frame lowers the flag.
TEST(Frame, EveryRedrawRequestRaisesTheFlagAndTheHookHearsTheFirst)
{
  const struct
  {
    const char* what;
    // Each way of asking gets a fresh editor, so no case can profit from a flag that another one
    // raised.
    std::function<void(Frame&)> ask;
  } cases[] = {
    {"SetDirty", [](Frame& f) { f.b->SetDirty(false); }},
    {"a value from the plug-in", [](Frame& f) { f.b->SetValueFromDelegate(0.5); }},
    {"hiding", [](Frame& f) { f.c->Hide(true); }},
    {"a new rectangle", [](Frame& f) { f.a->SetRECT(IRECT(0, 0, 50, 50)); }},
    {"an area", [](Frame& f) { f.g.SetAreaDirty(IRECT(5, 5, 10, 10)); }},
    {"everything", [](Frame& f) { f.g.SetAllControlsDirty(); }},
    {"a resize", [](Frame& f) { f.g.Resize(300, 100, 2.f, false); }},
    {"a rebuild", [](Frame& f) { f.g.RemoveAllControls(); }},
  };
  for (const auto& c : cases)
  {
    Frame f;
    int heard = 0;
    // The flag of a new editor is already up, and the first frame lowers it without the hook being
    // called, so the count is still 0 when the request is made.
    f.g.SetRedrawRequestHook([&] { ++heard; });
    EXPECT_TRUE(f.g.HasRedrawRequest()) << "a new editor draws everything";
    f.g.DrawFrame();
    EXPECT_FALSE(f.g.HasRedrawRequest()) << c.what;
    c.ask(f);
    EXPECT_TRUE(f.g.HasRedrawRequest()) << c.what;
    f.g.SetAreaDirty(IRECT(0, 0, 1, 1)); // and another one before the frame (controls may be gone)
    // The second request found the flag already raised, so the hook stayed silent.
    EXPECT_EQ(heard, 1) << c.what;
    EXPECT_TRUE(f.g.DrawFrame()) << c.what;
    EXPECT_FALSE(f.g.HasRedrawRequest()) << c.what;
    // The frame lowered the flag, so this request is again the first one and is heard.
    f.g.SetAreaDirty(IRECT(0, 0, 1, 1));
    EXPECT_EQ(heard, 2) << c.what;
  }
}

TEST(Frame, AControlThatLooksElsewhereIsFoundByTheFrameNotByTheFlag)
{
  Frame f;
  f.g.DrawFrame();
  // This changes only what the control answers when asked and tells the editor nothing. A view
  // that trusted the flag alone would miss it, while DrawFrame finds it by asking each control.
  f.b->forceDirty = true;
  EXPECT_FALSE(f.g.HasRedrawRequest());
  EXPECT_TRUE(f.g.DrawFrame());
  EXPECT_EQ(f.g.GetChangedPixelRects().size(), 1u);
}
} // namespace graphics_test
