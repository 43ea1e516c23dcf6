/*
 * Opens the bundle and creates one plug-in before each test, then hands it out through P(). Start
 * takes it from setup to processing, and Id turns a title into the ID that other calls need.
 */
#pragma once
// The built bundle, loaded and driven as a host does, through the project's host library.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempDataHome.h"
#include "vsthost/Module.h"
#include "vsthost/Plugin.h"

struct LoadedPlugin
{
  std::unique_ptr<vsthost::Module> module; // outlives the plug-in
  std::unique_ptr<vsthost::Plugin> plugin;
  vsthost::Plugin* operator->() const { return plugin.get(); }
};

// Returns null after recording a failure, since ASSERT cannot be used in a function that returns a
// value. SetUp does the stopping, and so must any other caller.
inline std::unique_ptr<vsthost::Module> OpenBundle()
{
  std::string error;
  auto module = vsthost::Module::Open(SKELVANE_BUNDLE, error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

inline std::unique_ptr<vsthost::Plugin> CreatePlugin(vsthost::Module& module)
{
  std::string error;
  auto plugin = vsthost::Plugin::Create(module, nullptr, error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// A private data folder, the module and one instance.
class HostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mLoaded.module = OpenBundle();
    ASSERT_NE(mLoaded.module, nullptr);
    mLoaded.plugin = CreatePlugin(*mLoaded.module);
    ASSERT_NE(mLoaded.plugin, nullptr);
  }
  void TearDown() override { mLoaded.plugin.reset(); }

  vsthost::Plugin& P() { return *mLoaded.plugin; }
  // Set up, active and processing.
  void Start(Steinberg::int32 sampleSize, Steinberg::int32 block, double rate = 48000.)
  {
    // The order is fixed: set up, activate, then process. A failure leaves only Start, not the
    // test.
    ASSERT_EQ(P().setupProcessing(rate, block, sampleSize), Steinberg::kResultOk);
    ASSERT_EQ(P().setActive(true), Steinberg::kResultOk);
    ASSERT_EQ(P().setProcessing(true), Steinberg::kResultOk);
  }
  Steinberg::Vst::ParamID Id(const char* title)
  {
    const auto info = P().findParameter(title);
    EXPECT_TRUE(info.has_value()) << title;
    // An unknown title fails the test but still yields 0, which is a real parameter's ID.
    return info ? info->id : 0;
  }

  // Declared first so that it is destroyed last, after the plug-in and the module.
  TempDataHome mHome;
  LoadedPlugin mLoaded;
};
