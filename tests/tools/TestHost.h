// A loaded bundle and one instance of its audio effect, for the host tests.
#pragma once

#include "vsthost/Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

struct Loaded {
  std::unique_ptr<vsthost::Module> module;  // first: outlives the plug-in
  std::unique_ptr<vsthost::Plugin> plugin;
  vsthost::Plugin* operator->() const { return plugin.get(); }
};

inline Loaded Load(const std::string& bundle) {
  Loaded loaded;
  std::string error;
  loaded.module = vsthost::Module::Open(bundle, error);
  EXPECT_NE(loaded.module, nullptr) << error;
  if (loaded.module) loaded.plugin = vsthost::Plugin::Create(*loaded.module, nullptr, error);
  EXPECT_NE(loaded.plugin, nullptr) << error;
  return loaded;
}

// Set up, active and processing, stereo unless told otherwise.
inline void Start(vsthost::Plugin& p, Steinberg::int32 sampleSize, Steinberg::int32 block, double rate = 48000) {
  ASSERT_EQ(p.setupProcessing(rate, block, sampleSize), Steinberg::kResultOk);
  ASSERT_EQ(p.setActive(true), Steinberg::kResultOk);
  p.setProcessing(true);
}

inline double RmsDb(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return 10.0 * std::log10(sum / static_cast<double>(v.size()));
}
