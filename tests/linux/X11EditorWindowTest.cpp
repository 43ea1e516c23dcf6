#include <gtest/gtest.h>

#include "X11EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "XTestSupport.h"

// Passed to posix_spawnp so that Xvfb gets the test's own environment.
extern char** environ;

namespace
{
using namespace std::string_literals;

// Writes what the window reports as short lines ("press 1 30,40").
class Recorder : public iplug::IWindowListener
{
public:
  // Entries stand in the order the window delivered them, so one comparison checks content, order
  // and count.
  std::vector<std::string> events;
  // Kept apart from the texts because times differ from run to run; entry n belongs to the nth
  // press.
  std::vector<unsigned long> pressTimes;

  static std::string At(const iplug::WindowMouse& m)
  {
    // The cast drops any fraction, so 30.9 is written as 30.
    return std::to_string(static_cast<int>(m.x)) + "," + std::to_string(static_cast<int>(m.y));
  }
  void OnWindowButtonPress(const iplug::WindowMouse& m, int button, unsigned long timeMs) override
  {
    // L and R are the button states reported with the event, not the button that changed. A press
    // of button 1 already counts itself and gives "press 1 30,40 L"; its release no longer does
    // and gives "release 1".
    events.push_back("press " + std::to_string(button) + " " + At(m) + (m.left ? " L" : "") + (m.right ? " R" : ""));
    pressTimes.push_back(timeMs);
  }
  void OnWindowButtonRelease(const iplug::WindowMouse& m, int button) override
  {
    events.push_back("release " + std::to_string(button) + (m.left ? " L" : ""));
  }
  void OnWindowMotion(const iplug::WindowMouse& m) override { events.push_back((m.left ? "drag " : "move ") + At(m)); }
  void OnWindowLeave() override { events.push_back("leave"); }
  bool OnWindowKey(const iplug::WindowKey& k, bool down) override
  {
    events.push_back("key " + k.utf8 + (down ? " down" : " up"));
    return true;
  }
  // The events other than moves, which the server may send more or fewer of.
  std::vector<std::string> Actions() const
  {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.rfind("move", 0) != 0 && e.rfind("drag", 0) != 0)
        out.push_back(e);
    return out;
  }
};

class EditorWindow : public testing::Test
{
protected:
  void SetUp() override
  {
    // A skip returns from SetUp here, with no parent and no window made.
    SKIP_WITHOUT_X(mX);
    mParent = mX.MakeTopLevel(kParentX, kParentY, 400, 300);
    std::string error;
    mWindow = iplug::X11EditorWindow::Create(mParent, 200, 100, mEvents, error);
    ASSERT_TRUE(mWindow) << error;
    // The condition never holds, so this pumps for the full 50 ms. Whatever the window reports
    // while it settles is then cleared, and each test starts with an empty record.
    Pump([] { return false; }, std::chrono::milliseconds(50)); // map and first expose
    mEvents.events.clear();
  }
  void TearDown() override
  {
    // The editor window goes before its parent, since destroying a parent in X destroys its
    // children too. TearDown also runs after a skipped SetUp, hence the checks for a display and a
    // parent.
    mWindow.reset();
    if (mX.display() && mParent)
      XDestroyWindow(mX.display(), mParent);
    if (mX.display())
    {
      // Errors arrive asynchronously; the round trip brings in those of earlier requests on this
      // connection before the count is read.
      XSync(mX.display(), False);
      EXPECT_EQ(skelvane_test::XErrorCount(), 0);
    }
  }
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
  {
    // Events are processed before the condition is tested, on each pass, so the condition sees
    // what has just arrived. The result is false when the time runs out.
    return skelvane_test::PumpUntil(mWindow->ConnectionFd(), [this] { mWindow->ProcessEvents(); }, done, limit);
  }
  bool PumpForActions(size_t count)
  {
    // Waits for at least this many; tests then compare the whole list, so a surplus entry that has
    // arrived fails them.
    return Pump([&] { return mEvents.Actions().size() >= count; });
  }
  // Shows an image of the given size in one colour.
  void ShowImage(int width, int height, double r, double g, double b)
  {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    mWindow->SetImage(image);
    cairo_surface_destroy(image); // the window holds its own reference
  }

  static constexpr int kParentX = 100, kParentY = 50;
  skelvane_test::XServer mX;
  Window mParent = 0;
  Recorder mEvents;
  // Declared after mEvents, which it reports to, so that it would also be destroyed first.
  std::unique_ptr<iplug::X11EditorWindow> mWindow;
};

TEST(EditorWindowCreation, FailsCleanlyForAParentThatDoesNotExist)
{
  skelvane_test::XServer x;
  SKIP_WITHOUT_X(x);
  Recorder events;
  std::string error;
  // Made and destroyed again to get an id that was valid once and names no window now.
  const Window gone = x.MakeTopLevel(0, 0, 10, 10);
  XDestroyWindow(x.display(), gone);
  XSync(x.display(), False);
  EXPECT_FALSE(iplug::X11EditorWindow::Create(gone, 100, 100, events, error));
  EXPECT_EQ(error, "the host's window does not exist");
  EXPECT_FALSE(iplug::X11EditorWindow::Create(0, 100, 100, events, error));
  // XServer's error handler serves the whole process, so a BadWindow that Create let through would
  // be counted here.
  EXPECT_EQ(skelvane_test::XErrorCount(), 0);
}

TEST_F(EditorWindow, IsAChildOfTheHostsWindowOfTheGivenSize)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(mX.display(), mWindow->WindowId(), &root, &parent, &children, &count);
  XFree(children);
  EXPECT_EQ(parent, mParent);
  XWindowAttributes a{};
  XGetWindowAttributes(mX.display(), mWindow->WindowId(), &a);
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 100);
  // IsViewable needs the window and all its ancestors mapped; a mapped child of an unmapped parent
  // would be IsUnviewable.
  EXPECT_EQ(a.map_state, IsViewable);
}

TEST_F(EditorWindow, PresentCopiesTheImageClippedToImageAndWindow)
{
  // The 0.5 of green becomes 0x80, which gives the 0xFF8000 expected below.
  ShowImage(200, 100, 1.0, 0.5, 0.0);
  mWindow->PresentAll();
  XSync(mWindow->GetDisplay(), False);
  EXPECT_EQ(mX.Pixel(mWindow->WindowId(), 10, 10), 0xFF8000u);
  EXPECT_EQ(mX.Pixel(mWindow->WindowId(), 199, 99), 0xFF8000u);

  mWindow->Resize(300, 150);
  ShowImage(280, 150, 0.0, 0.0, 1.0); // narrower than the window
  // The rectangle asks for x 250 to 349 and y 100 to 199. The image ends at 280 x 150, which
  // leaves x 250 to 279 and y 100 to 149, so (279, 149) is the last pixel copied.
  mWindow->Present(250, 100, 100, 100);
  XSync(mWindow->GetDisplay(), False);
  XWindowAttributes a{};
  XGetWindowAttributes(mX.display(), mWindow->WindowId(), &a);
  EXPECT_EQ(a.width, 300);
  EXPECT_EQ(a.height, 150);
  EXPECT_EQ(mX.Pixel(mWindow->WindowId(), 279, 149), 0x0000FFu);
  EXPECT_EQ(mX.Pixel(mWindow->WindowId(), 10, 10), 0xFF8000u); // outside the presented part
}

// An X server of the test's own without the MIT-SHM extension (Xvfb), stopped when it goes.
class ServerWithoutSharedMemory
{
public:
  ServerWithoutSharedMemory()
  {
    // Tries display numbers 171 to 199 and skips those with a lock file, which another server
    // holds. A successful spawn sets mPid and so ends the loop, whether or not the server comes
    // up.
    for (int n = 171; n < 200 && mPid == 0; ++n)
    {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      const std::string display = ":" + std::to_string(n);
      const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                            "-extension", "MIT-SHM", nullptr};
      if (posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      // Xvfb creates its socket some time after the spawn; this waits up to 100 times 20 ms, about
      // 2 s. Without a socket mDisplay stays empty, which callers must check.
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        usleep(20000);
      if (std::filesystem::exists(socket))
        mDisplay = display;
    }
  }
  ~ServerWithoutSharedMemory()
  {
    if (mPid > 0)
    {
      kill(mPid, SIGTERM);
      // Collects the child, so that the server has really ended and leaves no zombie.
      waitpid(mPid, nullptr, 0);
    }
  }
  const std::optional<std::string>& Display() const { return mDisplay; }

private:
  pid_t mPid = 0;
  std::optional<std::string> mDisplay;
};

// Runs body on the test's own server (which has MIT-SHM) and on a private one without it, each time with
// a new 300 x 200 editor window in a 400 x 300 parent; afterwards the window and its parent are gone and
// no X error was reported.
using WindowPtr = std::unique_ptr<iplug::X11EditorWindow>;
template <class Body> void OnServersWithAndWithoutSharedMemory(Body&& body)
{
  // Declared outside the loop so that the server outlives the connections made to it.
  ServerWithoutSharedMemory plain;
  ASSERT_TRUE(plain.Display()) << "could not start Xvfb";
  struct Case
  {
    std::string display;
    bool sharedMemory;
  };
  // DISPLAY must be set, because a std::string cannot be built from the null pointer getenv
  // returns otherwise; callers skip first.
  for (const Case& c : {Case{std::getenv("DISPLAY"), true}, Case{*plain.Display(), false}})
  {
    SCOPED_TRACE(c.display);
    // Must come before the XServer, which opens whatever display DISPLAY names. On leaving the
    // scope the connection closes first and the variable is restored after it.
    ScopedEnv env("DISPLAY", c.display);
    skelvane_test::XServer x;
    ASSERT_TRUE(x.display());
    const Window parent = x.MakeTopLevel(0, 0, 400, 300);
    Recorder events;
    std::string error;
    WindowPtr window = iplug::X11EditorWindow::Create(parent, 300, 200, events, error);
    ASSERT_TRUE(window) << error;
    // The window is passed by reference, so a body may destroy it early; the reset below then does
    // nothing. A failed ASSERT inside a body returns only from the body, and the cleanup here
    // still runs.
    body(c.sharedMemory, x, parent, events, window);
    window.reset();
    XDestroyWindow(x.display(), parent);
    XSync(x.display(), False);
    EXPECT_EQ(skelvane_test::XErrorCount(), 0);
  }
}

// Copies go through shared memory where the server offers MIT-SHM and through the socket where it does
// not; either way the window shows the image's pixels, only those presented, and an image of another
// size as well.
TEST(EditorWindowCopies, GoThroughSharedMemoryWhereTheServerHasItAndTheSocketOtherwise)
{
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display (the test command starts Xvfb)";
  OnServersWithAndWithoutSharedMemory([](bool sharedMemory, skelvane_test::XServer& x, Window, Recorder&,
                                          WindowPtr& window) {
    // Quarters in four colours, so that a copy in the wrong place or of the wrong rows shows.
    auto show = [&window](int width, int height, uint32_t shift) {
      cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, or
      // it may work with stale contents.
      cairo_surface_flush(image);
      auto* data = cairo_image_surface_get_data(image);
      for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
        {
          const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
          // The index is 2 for the lower half plus 1 for the right half plus shift, modulo 4. With
          // shift 0 the lower left is 2, blue; with shift 1 the lower right is 3 + 1 = 4, which
          // wraps to 0, red.
          const uint32_t v = colours[(2 * (y >= height / 2) + (px >= width / 2) + shift) % 4];
          // Rows are found by the stride, since cairo may make them longer than 4 bytes times the
          // width.
          std::memcpy(data + y * cairo_image_surface_get_stride(image) + 4 * px, &v, 4);
        }
      cairo_surface_mark_dirty(image);
      window->SetImage(image);
      cairo_surface_destroy(image);
    };
    show(300, 200, 0);
    window->PresentAll();
    XSync(window->GetDisplay(), False);
    EXPECT_EQ(window->UsesSharedMemory(), sharedMemory);
    EXPECT_EQ(x.Pixel(window->WindowId(), 10, 10), 0xFF0000u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 290, 10), 0x00FF00u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 10, 190), 0x0000FFu);
    EXPECT_EQ(x.Pixel(window->WindowId(), 299, 199), 0xFFFF00u);

    show(300, 200, 1); // every quarter changes; only the rectangle presented reaches the window
    // Covers x 140 to 159 and y 90 to 109, across the centre at (150, 100), so it takes in a piece
    // of each quarter. The points checked beside and below it must keep their colours from shift
    // 0.
    window->QueueCopy(140, 90, 20, 20);
    window->Flush();
    XSync(window->GetDisplay(), False);
    EXPECT_EQ(x.Pixel(window->WindowId(), 145, 95), 0x00FF00u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 155, 105), 0xFF0000u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 139, 95), 0xFF0000u) << "beside the rectangle";
    EXPECT_EQ(x.Pixel(window->WindowId(), 145, 110), 0x0000FFu) << "below the rectangle";

    window->Resize(340, 220);
    show(340, 220, 2); // a larger image: another segment
    window->PresentAll();
    XSync(window->GetDisplay(), False);
    EXPECT_EQ(window->UsesSharedMemory(), sharedMemory);
    EXPECT_EQ(x.Pixel(window->WindowId(), 10, 10), 0x0000FFu);
    EXPECT_EQ(x.Pixel(window->WindowId(), 339, 219), 0x00FF00u);
  });
}

// Paints an image in four quarters of four colours (the order turned by shift), opaque.
void PaintQuarters(cairo_surface_t* image, uint32_t shift)
{
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  cairo_t* cr = cairo_create(image);
  const double colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (int q = 0; q < 4; ++q)
  {
    // Same order as in the copy test: quarter q is upper left, upper right, lower left, lower
    // right, and shift moves each on by one colour.
    const double* c = colours[(static_cast<uint32_t>(q) + shift) % 4];
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
    // Rounding the size up leaves no gap when it is odd: at width 301 the left part covers 0 to
    // 150 and the right one 150 to 300, and the later quarter wins the shared column.
    cairo_rectangle(cr, q % 2 ? width / 2 : 0, q / 2 ? height / 2 : 0, width - width / 2, height - height / 2);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
}

// An image made in shared memory is what the server reads: drawing into it and presenting shows it,
// only the part presented changes, another window copies it like any image, and it may outlive its
// window. Without MIT-SHM there is none to make, and a plain image does.
TEST(EditorWindowSharedImages, AreShownFromTheSegmentItselfAndMayOutliveTheirWindow)
{
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display (the test command starts Xvfb)";
  OnServersWithAndWithoutSharedMemory([](bool sharedMemory, skelvane_test::XServer& x, Window parent,
                                          Recorder& events, WindowPtr& window) {
    // The caller owns the reference returned and gives it back with cairo_surface_destroy at the
    // end of the body.
    cairo_surface_t* image = window->CreateSharedImage(300, 200);
    if (!sharedMemory)
    {
      EXPECT_EQ(image, nullptr);
      return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(image), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(image), 300);
    EXPECT_EQ(cairo_image_surface_get_height(image), 200);
    PaintQuarters(image, 0);
    window->SetImage(image);
    window->PresentAll();
    XSync(window->GetDisplay(), False);
    EXPECT_TRUE(window->UsesSharedMemory());
    EXPECT_EQ(x.Pixel(window->WindowId(), 10, 10), 0xFF0000u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 299, 199), 0xFFFF00u);

    PaintQuarters(image, 1);
    window->QueueCopy(140, 90, 20, 20);
    window->Flush();
    XSync(window->GetDisplay(), False);
    EXPECT_EQ(x.Pixel(window->WindowId(), 145, 95), 0x00FF00u);
    EXPECT_EQ(x.Pixel(window->WindowId(), 139, 95), 0xFF0000u) << "beside the rectangle";

    std::string error;
    auto other = iplug::X11EditorWindow::Create(parent, 300, 200, events, error);
    ASSERT_TRUE(other) << error;
    other->SetImage(image);
    other->PresentAll();
    XSync(other->GetDisplay(), False);
    // The first window got only a small rectangle of the new colours and is still red here; green
    // shows that the second one copied the current image.
    EXPECT_EQ(x.Pixel(other->WindowId(), 10, 10), 0x00FF00u);
    other.reset();

    window.reset(); // the image's segment outlives its window
    // Writing to every quarter would crash if the window had taken the memory with it.
    PaintQuarters(image, 2);
    cairo_surface_destroy(image);
  });
}

TEST_F(EditorWindow, ExposedPartsAreRepaintedFromTheImage)
{
  ShowImage(200, 100, 0.0, 1.0, 0.0);
  // Zero width and height mean the rest of the window, and the last argument requests an Expose
  // event. The test calls no Present itself; the repaint has to come from the window processing
  // that event.
  XClearArea(mX.display(), mWindow->WindowId(), 0, 0, 0, 0, True); // the server asks for a repaint
  XSync(mX.display(), False);
  Pump([&] { return mX.Pixel(mWindow->WindowId(), 100, 50) == 0x00FF00u; });
  EXPECT_EQ(mX.Pixel(mWindow->WindowId(), 100, 50), 0x00FF00u);
}

TEST_F(EditorWindow, PressesCarryTheServersTimeStamps)
{
  mX.MovePointer(kParentX + 30, kParentY + 40);
  mX.Click(1);
  mX.Click(1);
  // The delay comes before the press only, so the third press is at least 450 ms after the second,
  // while the first two follow each other at once.
  mX.Click(1, 450);
  ASSERT_TRUE(PumpForActions(6));
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"press 1 30,40 L", "release 1", "press 1 30,40 L",
                                                         "release 1", "press 1 30,40 L", "release 1"}));
  ASSERT_EQ(mEvents.pressTimes.size(), 3u);
  EXPECT_LT(mEvents.pressTimes[1] - mEvents.pressTimes[0], 400u);
  EXPECT_GE(mEvents.pressTimes[2] - mEvents.pressTimes[1], 450u);
}

TEST_F(EditorWindow, PassesTheWheelButtonsOnAndDropsButtonsBeyond)
{
  mX.MovePointer(kParentX + 20, kParentY + 20);
  // Button 8 sits between two that are passed on, so by the time button 7 is reported it has been
  // handled, and its absence from the list means it was dropped.
  for (unsigned button : {4u, 8u, 7u})
    mX.Click(button);
  mX.Click(3);
  ASSERT_TRUE(PumpForActions(6));
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"press 4 20,20", "release 4", "press 7 20,20",
                                                         "release 7", "press 3 20,20 R", "release 3"}));
}

TEST_F(EditorWindow, ADragThatLeavesEndsWithOneLeave)
{
  mX.MovePointer(kParentX + 50, kParentY + 50);
  mX.Button(1, true);
  // The child is 200 wide, so x 350 lies outside it. While the button is held, X's implicit grab
  // keeps sending motion to the child, with coordinates beyond its edge.
  mX.MovePointer(kParentX + 350, kParentY + 50); // beyond the child, still over the parent
  ASSERT_TRUE(Pump([&] { return !mEvents.events.empty() && mEvents.events.back() == "drag 350,50"; }))
    << testing::PrintToString(mEvents.events);
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"press 1 50,50 L"})); // no leave while dragging
  // The release ends the grab, and only now may the leave be reported, after the release.
  mX.Button(1, false);
  ASSERT_TRUE(PumpForActions(3));
  Pump([] { return false; }, std::chrono::milliseconds(50)); // the server's own leave must not repeat it
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"press 1 50,50 L", "release 1", "leave"}));
}

TEST_F(EditorWindow, LeavingWithoutButtonsIsALeave)
{
  mX.MovePointer(kParentX + 50, kParentY + 50);
  mX.MovePointer(kParentX + 350, kParentY + 50);
  ASSERT_TRUE(PumpForActions(1));
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"leave"}));
}

TEST_F(EditorWindow, TakesTheKeyboardFocusForTextEntryAndGivesItBack)
{
  // No window manager hands out focus here, so the parent gets it explicitly. It is the window
  // that must have the focus again at the end.
  XSetInputFocus(mX.display(), mParent, RevertToParent, CurrentTime);
  XSync(mX.display(), False);
  mWindow->TakeKeyboardFocus();
  EXPECT_TRUE(mWindow->HasKeyboardFocus());
  mX.Key(XK_b, true);
  mX.Key(XK_b, false);
  ASSERT_TRUE(PumpForActions(2));
  EXPECT_EQ(mEvents.Actions(), (std::vector<std::string>{"key b down", "key b up"}));

  mWindow->ReleaseKeyboardFocus();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(mX.display(), &focus, &revert);
  EXPECT_EQ(focus, mParent);
}

// A dead key and a letter: one composed character through the display's input method; where none
// opens (XMODIFIERS names a server that is not there), the keys as they are, without one.
TEST_F(EditorWindow, ADeadKeyComposesThroughTheInputMethodAndKeysStillArriveWithoutOne)
{
  const struct
  {
    std::optional<std::string> modifiers;
    std::vector<std::string> typed;
  } cases[] = {{std::nullopt, {"key \xC3\xA9 down"}}, {"@im=nowhere", {"key  down", "key e down"}}};
  skelvane_test::MappedKey deadAcute(mX.display(), XK_dead_acute);
  ASSERT_NE(deadAcute.Keycode(), 0) << "no keycode free for the dead key";
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.modifiers.value_or("unset"));
    {
      ScopedEnv env("XMODIFIERS", c.modifiers);
      std::string error;
      mWindow = iplug::X11EditorWindow::Create(mParent, 200, 100, mEvents, error);
      ASSERT_TRUE(mWindow) << error;
    }
    XSetLocaleModifiers(""); // as the process had them: from XMODIFIERS
    mWindow->TakeKeyboardFocus();
    Pump([] { return false; }, std::chrono::milliseconds(50));
    mEvents.events.clear();
    deadAcute.Type();
    mX.Key(XK_e, true);
    mX.Key(XK_e, false);
    Pump([&] { return mEvents.events.size() >= c.typed.size() + 2; }, std::chrono::milliseconds(500));
    std::vector<std::string> typed;
    for (const std::string& e : mEvents.Actions())
      if (e.size() > 5 && e.compare(e.size() - 5, 5, " down") == 0)
        typed.push_back(e);
    EXPECT_EQ(typed, c.typed);
  }
}

TEST_F(EditorWindow, CursorsCanBeSetInAnyOrder)
{
  // kSizeNWSE comes twice with another cursor in between, so setting one again after it was
  // replaced is covered too.
  for (auto cursor : {iplug::WindowCursor::kSizeNWSE, iplug::WindowCursor::kIBeam, iplug::WindowCursor::kSizeNWSE,
                      iplug::WindowCursor::kHelp, iplug::WindowCursor::kArrow})
  {
    mWindow->SetCursor(cursor);
    EXPECT_EQ(mWindow->GetCursor(), cursor);
  }
  // Makes the server handle the cursor requests now, so that an error in one is counted before
  // TearDown looks; TearDown syncs only the test's own connection.
  XSync(mWindow->GetDisplay(), False);
}

TEST_F(EditorWindow, SurvivesTheHostDestroyingItsWindowFirst)
{
  // The cursor and the focus are set first, so the teardown below runs with both in use.
  mWindow->SetCursor(iplug::WindowCursor::kHand);
  mWindow->TakeKeyboardFocus();
  XDestroyWindow(mX.display(), mParent);
  XSync(mX.display(), False);
  // Keeps TearDown from destroying the parent a second time. Its error count still applies, so the
  // window's own teardown must not let a BadWindow through either.
  mParent = 0;
  mWindow.reset(); // its window went with the parent: teardown must not end the process
}
} // namespace
