#pragma once
// What the editor's window tests share: an editor session of the project's host at the screen's origin
// (the built bundle's editor, or a view of an instance of the test's own), its run loop, pointer gestures
// through XTest and screenshots. Include it last: it brings Xlib, whose macros would break headers after it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../plugin/TestSupport.h"
#include "vsthost/EditorSession.h"
#include "vsthost/HostObjects.h"
#include "vsthost/Plugin.h"

#include "XTestSupport.h"

#define SKIP_WITHOUT_DISPLAY()                                                                                         \
  if (!std::getenv("DISPLAY"))                                                                                         \
  GTEST_SKIP() << "no X display (the test command starts Xvfb)"

namespace skelvane_test
{
// Where a screenshot goes when SKELVANE_SCREENSHOT_DIR names a folder (for looking at it).
inline void KeepScreenshot(cairo_surface_t* shot, const char* name)
{
  const char* dir = std::getenv("SKELVANE_SCREENSHOT_DIR");
  std::string error;
  if (dir && *dir)
    vsthost::SavePng(shot, (std::filesystem::path(dir) / name).string(), error);
}

// How long a click lets the run loop turn: once the pointer is there, between press and release, after.
struct ClickPauses
{
  int beforeMs, holdMs, afterMs;
};

// An editor session on the X server, in a private data folder.
class EditorWindowTest : public testing::Test
{
protected:
  void Run(int ms) { mEditor->runLoop().runFor(ms); }
  Display* XDisplay() const { return mEditor->window().display(); }
  // The editor's child window in the host's window.
  unsigned long Child() const
  {
    const auto children = mEditor->window().children();
    return children.empty() ? 0 : children.front();
  }
  // Attaches a view the test created (the session takes its own reference) and shows it.
  void AttachView(Steinberg::IPlugView* view)
  {
    ASSERT_TRUE(view);
    std::string error;
    mEditor = vsthost::EditorSession::Attach(view, error);
    view->release();
    ASSERT_TRUE(mEditor) << error;
    ShowAtOrigin();
  }
  // Where the pointer can reach it all, and drawn.
  void ShowAtOrigin()
  {
    MoveToOrigin(XDisplay(), mEditor->window().id());
    Run(100);
  }
  // The host window as the server shows it; kept under keepAs when screenshots are asked for.
  vsthost::Surface Screenshot(const char* keepAs = nullptr)
  {
    std::string error;
    vsthost::Surface shot = vsthost::CaptureWindow(XDisplay(), mEditor->window().id(), error);
    EXPECT_TRUE(shot) << error;
    if (shot && keepAs)
      KeepScreenshot(shot.get(), keepAs);
    return shot;
  }
  void Click(int x, int y, unsigned button, ClickPauses pauses)
  {
    MovePointer(XDisplay(), x, y);
    Run(pauses.beforeMs);
    FakeButton(XDisplay(), button, true);
    Run(pauses.holdMs);
    FakeButton(XDisplay(), button, false);
    Run(pauses.afterMs);
  }
  // A press of the left button at a point, moves by (dx, dy) in four steps, and the release.
  void Drag(int x, int y, int dx, int dy, int afterMs)
  {
    MovePointer(XDisplay(), x, y);
    Run(30);
    FakeButton(XDisplay(), 1, true);
    Run(30);
    for (int step = 1; step <= 4; ++step)
    {
      MovePointer(XDisplay(), x + dx * step / 4, y + dy * step / 4);
      Run(30);
    }
    FakeButton(XDisplay(), 1, false);
    Run(afterMs);
  }

  TempDataHome mHome;
  std::unique_ptr<vsthost::EditorSession> mEditor;
};

// The built bundle loaded through the host library, its editor open; no X error on the way.
class BundleWindowTest : public EditorWindowTest
{
protected:
  void OpenBundle()
  {
    mErrorsBefore = vsthost::XErrorCount();
    std::string error;
    mModule = vsthost::Module::Open(SKELVANE_BUNDLE, error);
    ASSERT_TRUE(mModule) << error;
    mPlugin = vsthost::Plugin::Create(*mModule, nullptr, error);
    ASSERT_TRUE(mPlugin) << error;
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
  }
  void OpenEditor()
  {
    std::string error;
    mEditor = vsthost::EditorSession::Open(mPlugin->controller(), error);
    ASSERT_TRUE(mEditor) << error;
    ShowAtOrigin();
  }
  void TearDown() override
  {
    mEditor.reset();
    mPlugin.reset();
    mModule.reset();
    EXPECT_EQ(vsthost::XErrorCount(), mErrorsBefore);
  }

  int mErrorsBefore = 0;
  std::unique_ptr<vsthost::Module> mModule;
  std::unique_ptr<vsthost::Plugin> mPlugin;
};

// An instance of the test's own, initialised with the project's host application; the test opens its view.
class InstanceWindowTest : public EditorWindowTest
{
protected:
  void TearDown() override
  {
    mEditor.reset();
    if (mPlugin)
      mPlugin->terminate();
  }

  Instance mPlugin = MakeInstance();
  Steinberg::IPtr<vsthost::HostApplication> mHost = Steinberg::owned(new vsthost::HostApplication);
};
} // namespace skelvane_test
