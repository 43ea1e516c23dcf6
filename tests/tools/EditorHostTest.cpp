// The host side of an editor with a trivial X11 view of the test's own; needs a display (skips without).
#include "vsthost/EditorSession.h"
#include "vsthost/Plugin.h"

#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace Steinberg;

// Two distinct colours, so that a captured pixel tells the bare window background from what the
// view drew itself.
constexpr unsigned long kBackground = 0x2060A0, kDrawn = 0xE0C040;
constexpr auto kPlace = vsthost::Placement::kFarCorner;  // clear of the XTest tests at the origin

// A child window with a background colour and a square it draws on Expose, a connection handler and
// a 20 ms timer on the host's run loop, both unregistered in removed().
class TrivialView final : public IPlugView, public IPlugViewContentScaleSupport, public Linux::IEventHandler,
                          public Linux::ITimerHandler {
 public:
  // Each interface base has its own FUnknown part, so a plain cast to FUnknown would be ambiguous;
  // the IPlugView part answers for it. Each cast picks the pointer that belongs to the interface
  // asked for. A successful answer carries a new reference, which the caller must release.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, IPlugView_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
      *obj = static_cast<IPlugView*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport_iid))
      *obj = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler_iid))
      *obj = static_cast<Linux::IEventHandler*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler_iid))
      *obj = static_cast<Linux::ITimerHandler*>(this);
    else
      return *obj = nullptr, kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override {
    // The count is copied because refs no longer exists once the object has deleted itself.
    const uint32 left = --refs;
    if (left == 0) delete this;
    return left;
  }

  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
    return std::string(type) == kPlatformTypeX11EmbedWindowID ? kResultTrue : kResultFalse;
  }
  // Works on a connection of its own, apart from the host's. setFrame must have come first, since
  // the run loop is asked from the frame; without one the view still attaches but gets no
  // callbacks.
  tresult PLUGIN_API attached(void* parent, FIDString) override {
    display = vsthost::OpenDisplay();
    if (!display) return kResultFalse;
    // The host passes the X window id itself in the pointer's value, not the address of one.
    const auto parentId = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    child = XCreateSimpleWindow(display, parentId, 0, 0, static_cast<unsigned>(size.getWidth()),
                                static_cast<unsigned>(size.getHeight()), 0, 0, kBackground);
    // Events are selected before the window is mapped, or the first Expose could be missed.
    XSelectInput(display, child, ExposureMask);
    XMapWindow(display, child);
    XFlush(display);
    void* obj = nullptr;
    // queryInterface has already added a reference; owned() takes that one over, where a plain
    // assignment would add a second and leak it.
    if (frame && frame->queryInterface(Linux::IRunLoop_iid, &obj) == kResultOk) loop = owned(static_cast<Linux::IRunLoop*>(obj));
    if (loop) {
      loop->registerEventHandler(this, ConnectionNumber(display));
      loop->registerTimer(this, 20);
    }
    return kResultOk;
  }
  tresult PLUGIN_API removed() override {
    if (loop) {
      // Unregistered while the display is still open, because the handler is tied to that
      // connection's descriptor. Clearing loop then gives back the reference to the host's run
      // loop.
      loop->unregisterEventHandler(this);
      loop->unregisterTimer(this);
      loop = nullptr;
    }
    XDestroyWindow(display, child);
    XCloseDisplay(display);
    // From here on handleEvents and onSize leave X alone, and a later attached() can start afresh.
    display = nullptr;
    removedCalled = true;
    return kResultOk;
  }
  tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API getSize(ViewRect* r) override { return *r = size, kResultOk; }
  tresult PLUGIN_API onSize(ViewRect* r) override {
    size = *r;
    if (display) {
      XResizeWindow(display, child, static_cast<unsigned>(r->getWidth()), static_cast<unsigned>(r->getHeight()));
      XFlush(display);
    }
    if (resizeAgainFromOnSize) {  // a view that asks once more while the host resizes it
      // Cleared before the request, because resizeView leads back into onSize and would otherwise
      // ask without end.
      resizeAgainFromOnSize = false;
      ViewRect again(0, 0, r->getWidth() + 10, r->getHeight() + 10);
      frame->resizeView(this, &again);
    }
    return kResultOk;
  }
  tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
  // The frame is kept as a bare pointer with no reference added, so it has to outlive its use
  // here.
  tresult PLUGIN_API setFrame(IPlugFrame* f) override { return frame = f, kResultOk; }
  tresult PLUGIN_API canResize() override { return kResultTrue; }
  tresult PLUGIN_API checkSizeConstraint(ViewRect* r) override {  // at least 100 x 80
    // Only the right and bottom edges move, so the origin stays: 50 x 300 becomes 100 x 300.
    r->right = r->left + std::max(r->getWidth(), 100);
    r->bottom = r->top + std::max(r->getHeight(), 80);
    return kResultOk;
  }
  tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override { return scale = factor, kResultTrue; }

  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { handleEvents(); }
  void PLUGIN_API onTimer() override {
    ++ticks;
    handleEvents();  // XFlush may have read events into Xlib's queue, where the descriptor no longer shows them
  }
  void handleEvents() {
    // Drains the whole queue at each call, since events already read by Xlib do not make the
    // descriptor readable again.
    while (display && XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type != Expose) continue;
      GC gc = XCreateGC(display, child, 0, nullptr);
      XSetForeground(display, gc, kDrawn);
      XFillRectangle(display, child, gc, 0, 0, 20, 20);
      XFreeGC(display, gc);
      XFlush(display);
      // Counted after the flush, so a count above 0 means that the drawing requests have been
      // sent.
      ++exposes;
    }
  }

  // Asks for a size as a plug-in would, through the frame; the host answers by calling onSize.
  // False means that the host refused.
  bool resize(int w, int h) {
    ViewRect r(0, 0, w, h);
    return frame->resizeView(this, &r) == kResultTrue;
  }

  std::atomic<uint32> refs{1};
  ViewRect size{0, 0, 240, 160};
  IPlugFrame* frame = nullptr;
  IPtr<Linux::IRunLoop> loop;
  Display* display = nullptr;
  Window child = 0;
  int ticks = 0, exposes = 0;
  float scale = 1;
  bool removedCalled = false, resizeAgainFromOnSize = false;
};

class EditorHost : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // The skip leaves SetUp early with view and editor still null. The test body is then left out,
    // but TearDown runs all the same, hence its null check.
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    // owned() takes over the initial count of 1, so with the host gone refs must read 1 again. The
    // tests below rely on that.
    view = owned(new TrivialView);
    std::string error;
    editor = vsthost::EditorSession::Attach(view.get(), error, kPlace);
    ASSERT_NE(editor, nullptr) << error;
    errorsBefore = vsthost::XErrorCount();
  }
  void TearDown() override {
    // Some tests have closed the session already, so close() has to accept a second call.
    if (editor) editor->close();
  }
  IPtr<TrivialView> view;
  // Declared after view and therefore destroyed before it, so the session goes while the view
  // still exists.
  std::unique_ptr<vsthost::EditorSession> editor;
  int errorsBefore = 0;

  // Runs the loop until the view has drawn after an Expose (however loaded the machine is).
  void WaitUntilDrawn() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view->exposes == 0 && std::chrono::steady_clock::now() < end) editor->runLoop().runOnce(20);
    ASSERT_GT(view->exposes, 0);
    // The capture uses the host's connection, and X gives no order between two connections. This
    // round trip makes sure that the server has carried out the drawing first.
    XSync(view->display, False);
  }
};

TEST_F(EditorHost, RunLoopServesTheViewUntilRemoved) {
  EXPECT_EQ(editor->runLoop().eventHandlerCount(), 1u);
  EXPECT_EQ(editor->runLoop().timerCount(), 1u);
  WaitUntilDrawn();  // X events reach the view through its registered descriptor
  const int ticks = view->ticks;
  editor->runLoop().runFor(150);
  EXPECT_GE(view->ticks - ticks, 2);
  // 150 ms hold 7.5 periods of 20 ms, so 8 ticks is the upper limit; the lower one of 2 leaves
  // room for a loaded machine.
  EXPECT_LE(view->ticks - ticks, 8);  // 20 ms apart, late ones never in a burst
  EXPECT_EQ(editor->window().children(), std::vector<vsthost::XWindowId>{view->child});

  editor->close();
  EXPECT_TRUE(view->removedCalled);
  EXPECT_EQ(editor->runLoop().eventHandlerCount(), 0u);
  EXPECT_EQ(editor->runLoop().timerCount(), 0u);
  // The count is taken after closing and must stay the same through another 50 ms of running.
  const size_t callbacks = editor->runLoop().timerCallbacks();
  editor->runLoop().runFor(50);
  EXPECT_EQ(editor->runLoop().timerCallbacks(), callbacks);
  EXPECT_EQ(view->refs, 1u);  // the host holds nothing of the view any more
  EXPECT_EQ(vsthost::XErrorCount(), errorsBefore);
}

TEST_F(EditorHost, ScreenshotShowsWhatTheViewDrew) {
  WaitUntilDrawn();
  std::string error;
  // The cover has the same placement and is larger than the editor's 240 x 160, so a capture of
  // what the screen shows would pick up the wrong window.
  auto cover = vsthost::ParentWindow::Create(400, 300, error, "covering window", kPlace);  // on top of ours
  ASSERT_TRUE(cover) << error;
  auto shot = vsthost::CaptureWindow(editor->window().display(), editor->window().id(), error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(cairo_image_surface_get_width(shot.get()), 240);
  EXPECT_EQ(cairo_image_surface_get_height(shot.get()), 160);
  // (5, 5) lies in the 20 x 20 square that the view fills, (120, 100) well outside it.
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 5, 5), kDrawn);
  EXPECT_EQ(vsthost::PixelAt(shot.get(), 120, 100), kBackground);
  // The process id keeps test runs at the same time from sharing a file.
  const auto png = std::filesystem::temp_directory_path() / ("vsthost-shot-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(vsthost::SavePng(shot.get(), png.string(), error)) << error;
  EXPECT_GT(std::filesystem::file_size(png), 100u);
  std::filesystem::remove(png);
}

TEST_F(EditorHost, ViewResizesThroughTheFrame) {
  ASSERT_TRUE(view->resize(320, 200));
  ASSERT_EQ(editor->frame().resizeRequests().size(), 1u);
  EXPECT_EQ(editor->frame().resizeRequests()[0].getWidth(), 320);
  EXPECT_EQ(editor->window().size(), std::make_pair(320, 200));
  EXPECT_GT(editor->window().origin().first, 0);
  EXPECT_EQ(view->size.getHeight(), 200);  // onSize followed in the same call

  view->resizeAgainFromOnSize = true;  // asked again from inside onSize: applied after it
  ASSERT_TRUE(view->resize(300, 180));
  // The first resize made one request, 300 x 180 is the second, and the nested one for 310 x 190
  // is the third. The nested size has to win in both the view and the window.
  EXPECT_EQ(editor->frame().resizeRequests().size(), 3u);
  EXPECT_EQ(view->size.getWidth(), 310);
  EXPECT_EQ(editor->window().size(), std::make_pair(310, 190));

  editor->frame().setRefuseResizes(true);
  // A refused request must leave the window at its last size, 310 x 190.
  EXPECT_FALSE(view->resize(500, 500));
  EXPECT_EQ(editor->window().size(), std::make_pair(310, 190));
}

TEST_F(EditorHost, HostResizeKeepsToTheViewsConstraintAndScales) {
  // The width of 50 is below the view's minimum and is raised to 100, while the height of 300
  // passes unchanged.
  const ViewRect applied = editor->hostResize(50, 300);
  EXPECT_EQ(applied.getWidth(), 100);
  EXPECT_EQ(applied.getHeight(), 300);
  EXPECT_EQ(editor->window().size(), std::make_pair(100, 300));
  EXPECT_EQ(view->size.getWidth(), 100);
  EXPECT_EQ(editor->setContentScale(2.0f), kResultTrue);
  EXPECT_EQ(view->scale, 2.0f);
}

TEST_F(EditorHost, ReopeningLeavesNothingBehind) {
  // The view holds a single display and child window, so the fixture's session must end before the
  // view is attached again.
  editor->close();
  for (int i = 0; i < 20; ++i) {
    std::string error;
    auto again = vsthost::EditorSession::Attach(view.get(), error, kPlace);
    ASSERT_TRUE(again) << error;
    again->runLoop().runOnce(5);
    again->close();
    // The run loop can still be asked after close(), as the session object lives on until the end
    // of the pass.
    ASSERT_EQ(again->runLoop().eventHandlerCount() + again->runLoop().timerCount(), 0u);
  }
  EXPECT_EQ(view->refs, 1u);
  EXPECT_EQ(vsthost::XErrorCount(), errorsBefore);
}

// A real third-party editor (Debian's zam-plugins) embedded, served by the run loop, captured, removed.
TEST(ThirdPartyEditor, EmbedsRunsAndLeavesNothingRegistered) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  if (!std::filesystem::exists("/usr/lib/vst3/ZamCompX2.vst3")) GTEST_SKIP() << "zam-plugins is not installed";
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler theirLeaks;  // its editor leaks a little; ours are covered by the tests above
#endif
  std::string error;
  auto module = vsthost::Module::Open("/usr/lib/vst3/ZamCompX2.vst3", error);
  ASSERT_TRUE(module) << error;
  auto plugin = vsthost::Plugin::Create(*module, nullptr, error);
  ASSERT_TRUE(plugin) << error;
  // Taken before the editor opens, so X errors during its creation count as well.
  const int errors = vsthost::XErrorCount();
  auto editor = vsthost::EditorSession::Open(plugin->controller(), error, Vst::ViewType::kEditor, kPlace);
  ASSERT_TRUE(editor) << error;
  // A plug-in may register a descriptor, a timer or both, so only the sum is checked.
  EXPECT_GE(editor->runLoop().eventHandlerCount() + editor->runLoop().timerCount(), 1u);
  editor->runLoop().runFor(300);
  EXPECT_GT(editor->runLoop().eventCallbacks() + editor->runLoop().timerCallbacks(), 0u);
  EXPECT_EQ(editor->window().children().size(), 1u);
  auto shot = vsthost::CaptureWindow(editor->window().display(), editor->window().id(), error);
  ASSERT_TRUE(shot) << error;
  const auto [width, height] = editor->window().size();
  std::set<unsigned> colours;
  // Every seventh pixel in both directions is enough: a 700 x 350 window gives 100 x 50 samples.
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7) colours.insert(vsthost::PixelAt(shot.get(), x, y));
  EXPECT_GT(colours.size(), 20u);  // drawn, not a blank window
  editor->close();
  EXPECT_EQ(editor->runLoop().eventHandlerCount() + editor->runLoop().timerCount(), 0u);
  EXPECT_EQ(vsthost::XErrorCount(), errors);
}

TEST(RunLoop, TimersAndHandlersMayUnregisterInsideTheirCallbacks) {
  // Lives on the stack, so release() only counts and never deletes. That leaves refs readable
  // after the loop has let go.
  struct SelfRemoving final : Linux::ITimerHandler {
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    void PLUGIN_API onTimer() override {
      // The third call removes the timer while the loop is still inside its callback, so the loop
      // must cope with its list changing under it.
      if (++calls == 3) loop->unregisterTimer(this);
    }
    vsthost::RunLoop* loop = nullptr;
    int calls = 0;
    uint32 refs = 1;
  } timer;
  auto loop = owned(new vsthost::RunLoop);
  timer.loop = loop.get();
  EXPECT_EQ(loop->registerTimer(&timer, 5), kResultOk);
  EXPECT_EQ(timer.refs, 2u);  // held while registered
  EXPECT_EQ(loop->registerTimer(nullptr, 5), kInvalidArgument);
  loop->runFor(100);
  // 100 ms would hold about 20 calls at 5 ms, so exactly 3 shows that the removal took effect at
  // once.
  EXPECT_EQ(timer.calls, 3);
  EXPECT_EQ(loop->timerCount(), 0u);
  EXPECT_EQ(timer.refs, 1u);
  // Removing a timer that is no longer registered is reported as an error and must not release it
  // again.
  EXPECT_EQ(loop->unregisterTimer(&timer), kInvalidArgument);
}

}  // namespace
