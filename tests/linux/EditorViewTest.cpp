// The plug-in's editor as a Linux host shows it: the built bundle loaded through the project's host
// library, its view embedded into a parent X11 window and run on the host's run loop, with real input
// through XTest. Skipped without a display (the test command starts Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../editor/HostTrackFakes.h"
#include "../support/LastGlyph.h"
#include "EditorSize.h"
#include "IControl.h"
#include "IGraphics.h"
#include "PresetLibrary.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"
#include <X11/keysym.h>

namespace
{
using namespace Steinberg;
using iplug::igraphics::IGraphics;

// Pixels whose RGB differ between two images over width x height.
int DifferentPixels(cairo_surface_t* a, cairo_surface_t* b, int width, int height)
{
  int different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      different += vsthost::PixelAt(a, x, y) != vsthost::PixelAt(b, x, y);
  return different;
}

// The same editor drawn off screen by an instance of our own at a host-given size, with parameter values
// (index, normalised) set first.
vsthost::Surface OffScreenDrawing(int width, int height, const std::vector<std::pair<int, double>>& values = {})
{
  Instance reference = MakeInstance();
  for (const auto& [param, normalized] : values)
    reference->GetParam(param)->SetNormalized(normalized);
  reference->CreateUI();
  if (width != 720 || height != 508)
    reference->OnParentWindowResize(width, height);
  IGraphics* ui = reference->GetUI();
  reference->OnIdle(); // the window has had its ticks: the status line is filled
  ui->DrawFrame();
  vsthost::Surface copy(cairo_surface_reference(ui->GetSurface()));
  reference->CloseUI();
  return copy;
}

class EditorView : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
  }
  ViewRect Size() const
  {
    ViewRect r;
    mEditor->view()->getSize(&r);
    return r;
  }
  // A press of the left button at a point of the editor, moves by (dx, dy) in steps, and the release.
  void DragFrom(int x, int y, int dx, int dy) { Drag(x, y, dx, dy, 100); }
};

TEST_F(EditorView, EmbedsOneChildWindowOfTheEditorsSize)
{
  EXPECT_EQ(mEditor->view()->canResize(), kResultTrue);
  EXPECT_EQ(Size().getWidth(), 720);
  EXPECT_EQ(Size().getHeight(), 508);
  ASSERT_EQ(mEditor->window().children().size(), 1u);
  XWindowAttributes a{};
  XGetWindowAttributes(XDisplay(), Child(), &a);
  EXPECT_EQ(a.width, 720);
  EXPECT_EQ(a.height, 508);
  EXPECT_EQ(a.map_state, IsViewable);
}

TEST_F(EditorView, ScreenshotMatchesTheOffScreenDrawing)
{
  vsthost::Surface shot = Screenshot("editor-720x508.png");
  ASSERT_TRUE(shot);
  vsthost::Surface reference = OffScreenDrawing(720, 508);
  EXPECT_EQ(DifferentPixels(shot.get(), reference.get(), 720, 508), 0);
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 5, 300), 0x0A0A0Au);   // the background
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 20, 440), 0x141414u);  // the card
}

TEST_F(EditorView, ThePresetBarStepsToAUserPresetAndTheHostGetsItsValues)
{
  // A user preset placed in the folder by another instance: Input 6 dB, ratio "20", mix 55 %.
  Instance maker = MakeInstance();
  maker->GetParam(skelvane::kInput)->Set(6.);
  maker->GetParam(skelvane::kRatio)->Set(3.);
  maker->GetParam(skelvane::kMix)->Set(55.);
  ASSERT_TRUE(SaveAsUserPreset(*maker, "Alpha"));
  mPlugin->handler().clear();
  // Next loads the first entry (the factory preset), previous then wraps round to the last: Alpha.
  const auto press = [this](int x, int y) {
    skelvane_test::MovePointer(XDisplay(), x, y);
    Run(60);
    skelvane_test::FakeButton(XDisplay(), 1, true);
    skelvane_test::FakeButton(XDisplay(), 1, false);
    Run(500); // apart, so that the second press is no double click
  };
  press(262, 16);
  press(32, 16);
  Vst::IEditController* controller = mPlugin->controller();
  const struct
  {
    int param;
    double plain;
  } expected[] = {{skelvane::kInput, 6.}, {skelvane::kRatio, 3.}, {skelvane::kMix, 55.}, {skelvane::kDrive, -24.}};
  std::map<Vst::ParamID, double> performed;
  for (const vsthost::EditEvent& e : mPlugin->handler().events())
    if (e.kind == vsthost::EditEvent::kPerform)
      performed[e.id] = e.value;
  for (const auto& c : expected)
  {
    const double normalized = maker->GetParam(c.param)->ToNormalized(c.plain);
    EXPECT_NEAR(performed[static_cast<Vst::ParamID>(c.param)], normalized, 1e-9) << c.param;
    EXPECT_NEAR(controller->getParamNormalized(static_cast<Vst::ParamID>(c.param)), normalized, 1e-9) << c.param;
  }
  skelvane_test::MovePointer(XDisplay(), 360, 300); // off the bar
  Run(200);
  vsthost::Surface shot = Screenshot("editor-preset-alpha.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 278, 16), 0x111111u); // the bar's background
}

TEST_F(EditorView, AHostCallAndAKnobDragAreDrawnPromptlyAndTheFrameClockStopsAfterwards)
{
  vsthost::RunLoop& loop = mEditor->runLoop();
  ASSERT_EQ(loop.timerCount(), 1u) << "the idle timer only while nothing is to be drawn";
  Vst::IEditController* controller = mPlugin->controller();
  controller->setParamNormalized(skelvane::kMix, 0.3);
  EXPECT_EQ(loop.timerCount(), 2u) << "the frame clock for the host's change";
  Run(100);
  EXPECT_EQ(loop.timerCount(), 1u);
  vsthost::Surface shot = Screenshot("editor-host-mix.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(DifferentPixels(shot.get(), OffScreenDrawing(720, 508, {{skelvane::kMix, 0.3}}).get(), 720, 508), 0);

  Drag(171, 264, 0, -60, 40); // DRIVE of the DI-76 block, then 40 ms
  const double drive = controller->getParamNormalized(skelvane::kDrive);
  shot = Screenshot("editor-dragged-drive.png");
  ASSERT_TRUE(shot);
  const auto reference = OffScreenDrawing(720, 508, {{skelvane::kMix, 0.3}, {skelvane::kDrive, drive}});
  EXPECT_EQ(DifferentPixels(shot.get(), reference.get(), 720, 508), 0);
  Run(100);
  EXPECT_EQ(loop.timerCount(), 1u);
}

TEST_F(EditorView, HostResizePassesThePolicyAndRedraws)
{
  const ViewRect applied = mEditor->hostResize(1000, 1000);
  EXPECT_EQ(applied.getWidth(), 1000);
  EXPECT_EQ(applied.getHeight(), 706);
  Run(100);
  EXPECT_EQ(Size().getWidth(), 1000);
  EXPECT_EQ(Size().getHeight(), 706);
  vsthost::Surface shot = Screenshot("editor-1000x706.png");
  ASSERT_TRUE(shot);
  vsthost::Surface reference = OffScreenDrawing(1000, 706);
  const int drawnW = cairo_image_surface_get_width(reference.get()); // whole pixels of draw scale 706 / 508
  const int drawnH = cairo_image_surface_get_height(reference.get());
  EXPECT_EQ(DifferentPixels(shot.get(), reference.get(), drawnW, drawnH), 0);
  for (int y = 0; y < 706; ++y) // the pixel beyond the drawing on each side is the background
    for (int x = drawnW; x < 1000; ++x)
      EXPECT_EQ(vsthost::PixelAt(shot.get(), x, y), 0x0A0A0Au) << x << ", " << y;
  for (int x = 0; x < drawnW; ++x)
    for (int y = drawnH; y < 706; ++y)
      EXPECT_EQ(vsthost::PixelAt(shot.get(), x, y), 0x0A0A0Au) << x << ", " << y;
}

// A host that sizes its window without asking (Ardour's plug-in window can be dragged to any size):
// the editor keeps its aspect, and whatever lies beyond it is the editor's background. The editor's
// size, the stored size and what it asks of the host stay those of the editor.
TEST_F(EditorView, AWindowLargerThanTheEditorIsFilledWithItsBackground)
{
  struct Case
  {
    float contentScale;
    int windowW, windowH, editorW, editorH;
  };
  const Case cases[] = {
      {1.f, 1300, 762, 1080, 762}, {1.f, 900, 900, 900, 635}, {2.f, 1800, 1016, 1440, 1016}};
  for (const Case& c : cases)
  {
    ASSERT_EQ(mEditor->setContentScale(c.contentScale), kResultTrue);
    Run(50);
    const size_t requests = mEditor->frame().resizeRequests().size();
    ViewRect given(0, 0, c.windowW, c.windowH);
    mEditor->window().resize(c.windowW, c.windowH);
    ASSERT_EQ(mEditor->view()->onSize(&given), kResultOk);
    Run(100);
    const std::string name =
        "editor-in-" + std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + ".png";
    vsthost::Surface shot = Screenshot(name.c_str());
    ASSERT_TRUE(shot);
    EXPECT_EQ(Size().getWidth(), c.editorW);
    EXPECT_EQ(Size().getHeight(), c.editorH);
    EXPECT_EQ(mEditor->frame().resizeRequests().size(), requests) << "nothing asked of the host";
    int beyond = 0, other = 0;
    for (int y = 0; y < c.windowH; ++y)
      for (int x = 0; x < c.windowW; ++x)
        if (x >= c.editorW || y >= c.editorH)
        {
          ++beyond;
          other += vsthost::PixelAt(shot.get(), x, y) != 0x0A0A0Au;
        }
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(other, 0) << c.windowW << "x" << c.windowH
                        << ": pixels beyond the editor not in its background";
    EXPECT_EQ(vsthost::PixelAt(shot.get(), 20 * c.editorW / 720, 440 * c.editorH / 508), 0x141414u)
        << "the card";
  }
}

// A track name longer than the title's box (28, 48, 560, 82), from the host's channel context: the
// title ends in "…" inside the box, and the last thing drawn is a dot, not a letter cut through.
TEST_F(EditorView, ALongTrackTitleEndsInAnEllipsisInsideItsBox)
{
  Steinberg::Vst::ChannelContext::IInfoListener* listener = nullptr;
  ASSERT_EQ(mPlugin->controller()->queryInterface(Steinberg::Vst::ChannelContext::IInfoListener::iid,
                                                  reinterpret_cast<void**>(&listener)),
            kResultOk);
  skelvane_test::ChannelContext track("parallel bus compression for the whole drum kit, room and overheads",
                                      2);
  EXPECT_EQ(listener->setChannelContextInfos(&track), kResultOk);
  listener->release();
  for (float scale : {1.f, 2.f})
  {
    ASSERT_EQ(mEditor->setContentScale(scale), kResultTrue);
    Run(100);
    vsthost::Surface shot =
        Screenshot(scale == 1.f ? "editor-long-title-1x.png" : "editor-long-title-2x.png");
    ASSERT_TRUE(shot);
    const skelvane_test::LastGlyph dots = skelvane_test::FindLastGlyph(
        0, static_cast<int>(48 * scale), static_cast<int>(588 * scale),
        static_cast<int>(82 * scale), // short of the pill
        [&](int x, int y) { return (vsthost::PixelAt(shot.get(), x, y) >> 16 & 0xFF) > 40; });
    EXPECT_LT(dots.right, static_cast<int>(560 * scale));
    EXPECT_GT(dots.right, static_cast<int>(520 * scale));
    EXPECT_LE(dots.rows, static_cast<int>(5 * scale)) << "a dot ends the title at " << scale;
  }
}

TEST_F(EditorView, DraggingTheGripAsksTheHostForScaledSizes)
{
  DragFrom(712, 500, 100, 40); // the grip's middle at draw scale 1; the larger movement is 100
  const auto& asked = mEditor->frame().resizeRequests();
  ASSERT_FALSE(asked.empty());
  const float scale = 820.f / 720.f;
  EXPECT_EQ(asked.back().getWidth(), static_cast<int>(720 * scale));
  EXPECT_EQ(asked.back().getHeight(), static_cast<int>(508 * scale));
  for (const ViewRect& r : asked)
  {
    EXPECT_GE(r.getWidth(), 540);
    EXPECT_LE(r.getWidth(), 1440);
  }
  // The host gave that size; the stored size is what the policy makes of it.
  int width = asked.back().getWidth(), height = asked.back().getHeight();
  skelvane::ConstrainEditorSize(width, height, 1.f);
  EXPECT_EQ(Size().getWidth(), width);
  EXPECT_EQ(Size().getHeight(), height);
  XWindowAttributes a{};
  XGetWindowAttributes(XDisplay(), Child(), &a);
  EXPECT_EQ(a.width, asked.back().getWidth());
}

TEST_F(EditorView, DraggingTheGripInwardShrinksByTheLargerMovement)
{
  DragFrom(712, 500, -90, 30); // mostly left, a little down
  const auto& asked = mEditor->frame().resizeRequests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().getWidth(), 630);
  EXPECT_EQ(asked.back().getHeight(), static_cast<int>(508 * (630.f / 720.f)));
  EXPECT_EQ(Size().getWidth(), 630);
}

TEST_F(EditorView, GripStopsAtTwiceTheSizeAndADoubleClickReturnsToOne)
{
  DragFrom(712, 500, 900, 900);
  const auto& asked = mEditor->frame().resizeRequests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().getWidth(), 1440);
  EXPECT_EQ(asked.back().getHeight(), 1016);
  EXPECT_EQ(Size().getWidth(), 1440);
  const int grip = static_cast<int>(712 * 2.f); // the grip has moved with the scale
  skelvane_test::MovePointer(XDisplay(), grip, static_cast<int>(500 * 2.f));
  for (int i = 0; i < 2; ++i)
  {
    skelvane_test::FakeButton(XDisplay(), 1, true);
    skelvane_test::FakeButton(XDisplay(), 1, false);
  }
  Run(150);
  EXPECT_EQ(asked.back().getWidth(), 720);
  EXPECT_EQ(asked.back().getHeight(), 508);
  EXPECT_EQ(Size().getWidth(), 720);
}

TEST_F(EditorView, ContentScaleIsUsedOnlyWhenFiniteAndHeldToOneToFour)
{
  EXPECT_EQ(mEditor->setContentScale(2.f), kResultTrue);
  Run(50);
  EXPECT_EQ(Size().getWidth(), 1440);
  EXPECT_EQ(Size().getHeight(), 1016);
  const size_t requests = mEditor->frame().resizeRequests().size();
  EXPECT_EQ(mEditor->setContentScale(std::numeric_limits<float>::quiet_NaN()), kResultFalse);
  EXPECT_EQ(mEditor->setContentScale(std::numeric_limits<float>::infinity()), kResultFalse);
  EXPECT_EQ(mEditor->frame().resizeRequests().size(), requests);
  EXPECT_EQ(mEditor->setContentScale(0.f), kResultTrue); // taken as 1
  Run(50);
  EXPECT_EQ(Size().getWidth(), 720);
  EXPECT_EQ(mEditor->setContentScale(1e9f), kResultTrue); // taken as 4
  Run(50);
  EXPECT_EQ(Size().getWidth(), 2880);
  EXPECT_EQ(Size().getHeight(), 2032);
}

TEST_F(EditorView, OpeningAndClosingFiftyTimesLeavesNothingBehind)
{
  for (int i = 0; i < 50; ++i)
  {
    if (!mEditor)
    {
      ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }
    vsthost::RunLoop& loop = mEditor->runLoop();
    EXPECT_EQ(loop.eventHandlerCount(), 1u);
    EXPECT_EQ(loop.timerCount(), 1u) << "the idle timer; the frame clock has nothing to draw";
    if (i % 2 == 1) // a host call leaves a frame to draw: the frame clock runs as the editor closes
    {
      mPlugin->controller()->setParamNormalized(skelvane::kInput, i % 4 == 1 ? 0.25 : 0.75);
      EXPECT_EQ(loop.timerCount(), 2u);
    }
    Steinberg::IPtr<vsthost::RunLoop> keep(&loop); // outlives the session
    mEditor->close();
    EXPECT_EQ(keep->eventHandlerCount(), 0u) << i;
    EXPECT_EQ(keep->timerCount(), 0u) << i;
    const size_t calls = keep->eventCallbacks() + keep->timerCallbacks();
    keep->runFor(25);
    EXPECT_EQ(keep->eventCallbacks() + keep->timerCallbacks(), calls) << "a callback after removed()";
    mEditor.reset();
  }
}

TEST_F(EditorView, RefusesAParentThatDoesNotExist)
{
  IPlugView* view = mPlugin->controller()->createView(Vst::ViewType::kEditor);
  ASSERT_TRUE(view);
  EXPECT_NE(view->attached(reinterpret_cast<void*>(0x7FFFFFF0ul), kPlatformTypeX11EmbedWindowID), kResultOk)
    << "the editor is already open in the session";
  mEditor.reset();
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(0x7FFFFFF0ul), kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->removed(), kResultFalse);
  view->release();
  ASSERT_NO_FATAL_FAILURE(OpenEditor()); // and the editor opens again afterwards
  EXPECT_EQ(mEditor->window().children().size(), 1u);
}
// A host that sizes its window at once from inside resizeView, at most `maxWidth` wide, and tells the
// view with onSize before resizeView returns.
class NarrowHostFrame : public IPlugFrame
{
public:
  NarrowHostFrame(vsthost::EditorSession& session, int maxWidth) : mSession(session), mMaxWidth(maxWidth) {}
  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* r) override
  {
    ViewRect given(0, 0, std::min(r->getWidth(), mMaxWidth), r->getHeight());
    mSession.window().resize(given.getWidth(), given.getHeight());
    return view->onSize(&given);
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid))
      return mSession.runLoop().queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

private:
  vsthost::EditorSession& mSession;
  int mMaxWidth;
};

TEST_F(EditorView, ANewFrameMovesTheTimersToItsRunLoop)
{
  vsthost::RunLoop& loop = mEditor->runLoop();
  mEditor->view()->setFrame(nullptr);
  EXPECT_EQ(loop.timerCount(), 0u);
  EXPECT_EQ(loop.eventHandlerCount(), 0u);
  mEditor->view()->setFrame(&mEditor->frame());
  EXPECT_EQ(loop.timerCount(), 1u); // the idle timer; the frame clock only once there is a frame to draw
  EXPECT_EQ(loop.eventHandlerCount(), 1u);
}

TEST_F(EditorView, AHostThatAnswersFromInsideResizeViewGetsItsSizeApplied)
{
  NarrowHostFrame narrow(*mEditor, 800);
  mEditor->view()->setFrame(&narrow);
  DragFrom(712, 500, 200, 0); // asks for 1120 x 790; the host gives 800 x 790
  const int width = 800;
  int w = width, h = static_cast<int>(508 * 920.f / 720.f);
  skelvane::ConstrainEditorSize(w, h, 1.f);
  EXPECT_EQ(Size().getWidth(), w);
  EXPECT_EQ(Size().getHeight(), h);
  XWindowAttributes a{};
  XGetWindowAttributes(XDisplay(), Child(), &a);
  EXPECT_EQ(a.width, width);
  vsthost::Surface shot = Screenshot("editor-narrow-host.png");
  ASSERT_TRUE(shot);
  // The editor is drawn at the scale of the host's width: the grip (706, 494, 718, 506) x 800 / 720.
  EXPECT_NE(vsthost::PixelAt(shot.get(), 795, 560), 0x0A0A0Au) << "the grip in the corner of the host's size";
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 780, 545), 0x0A0A0Au);
  mEditor->view()->setFrame(&mEditor->frame());
}

// Saving a project and opening it again: a new instance restores the state, the editor opens at the
// restored size, and saving with the editor open keeps that size, cycle after cycle.
TEST_F(EditorView, ARestoredSizeSurvivesSavingWithTheEditorOpen)
{
  for (const auto& [width, height] : {std::pair{715, 508}, std::pair{714, 504}, std::pair{1001, 706},
                                       std::pair{901, 635}, std::pair{1439, 1016}, std::pair{541, 382}})
  {
    int wantWidth = width, wantHeight = height;
    skelvane::ConstrainEditorSize(wantWidth, wantHeight, 1.f);
    const int32_t fields[] = {0x53565331, 2, 0, width, height, 0, 0, 0, 0, 0, 0};
    std::vector<char> state(reinterpret_cast<const char*>(fields), reinterpret_cast<const char*>(fields + 11));
    for (int cycle = 0; cycle < 3; ++cycle)
    {
      mEditor.reset();
      std::string error;
      mPlugin = vsthost::Plugin::Create(*mModule, nullptr, error);
      ASSERT_TRUE(mPlugin) << error;
      ASSERT_EQ(mPlugin->loadComponentState(state.data(), state.size()), kResultOk);
      ASSERT_NO_FATAL_FAILURE(OpenEditor());
      EXPECT_EQ(Size().getWidth(), wantWidth) << width << " x " << height << ", cycle " << cycle;
      EXPECT_EQ(Size().getHeight(), wantHeight) << width << " x " << height << ", cycle " << cycle;
      if (cycle == 2)
      {
        Run(50);
        vsthost::Surface shot = Screenshot(("editor-restored-" + std::to_string(width) + "x" + std::to_string(height) + ".png").c_str());
        ASSERT_TRUE(shot);
        // The background left of the card, at design (6, 250), and the card itself at (20, 445).
        EXPECT_EQ(vsthost::PixelAt(shot.get(), 6 * wantWidth / 720, 250 * wantHeight / 508), 0x0A0A0Au) << "drawn";
        EXPECT_EQ(vsthost::PixelAt(shot.get(), 20 * wantWidth / 720, 445 * wantHeight / 508), 0x141414u);
      }
      state = mPlugin->saveComponentState().value_or(std::vector<char>());
      ASSERT_GE(state.size(), 20u);
      int32_t saved[2] = {};
      std::memcpy(saved, state.data() + 12, sizeof(saved));
      EXPECT_EQ(saved[0], wantWidth) << width << " x " << height << " saved, cycle " << cycle;
      EXPECT_EQ(saved[1], wantHeight) << width << " x " << height << " saved, cycle " << cycle;
    }
  }
}

// A state restored into an instance whose editor was open before: the editor reopens at the
// restored size, not at the scale it was closed at.
TEST_F(EditorView, AStateRestoredAfterClosingTheEditorGivesItsSize)
{
  mEditor->hostResize(1000, 706);
  Run(50);
  mEditor.reset();
  const int32_t fields[] = {0x53565331, 2, 0, 900, 635, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(mPlugin->loadComponentState(fields, sizeof(fields)), kResultOk);
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  EXPECT_EQ(Size().getWidth(), 900);
  EXPECT_EQ(Size().getHeight(), 635);
  mEditor.reset();
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  EXPECT_EQ(Size().getWidth(), 900) << "reopened without a restore: as it was closed";
  EXPECT_EQ(Size().getHeight(), 635);
}
} // namespace
