#pragma once
// Shared fixtures of the plug-in tests: a private data folder for every instance and instance handles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IByteChunk.h"
#include "PresetFile.h"
#include "PresetLibrary.h"
#include "Skelvane.h"
#include "TempDataHome.h"

// An instance as the factory makes it, released through its reference count.
struct InstanceDeleter
{
  void operator()(skelvane::Skelvane* p) const { p->release(); }
};
using Instance = std::unique_ptr<skelvane::Skelvane, InstanceDeleter>;

inline Instance MakeInstance()
{
  return Instance(new skelvane::Skelvane(iplug::InstanceInfo{}));
}

// Writes the instance's state into the preset folder as a user preset of this name.
inline ::testing::AssertionResult SaveAsUserPreset(skelvane::Skelvane& from, const std::string& name)
{
  iplug::IByteChunk chunk;
  if (!from.SerializeState(chunk))
    return ::testing::AssertionFailure() << "no state";
  std::string error;
  if (!skelvane::WritePresetFile(skelvane::kPresetFormat, skelvane::PresetFolder(), name,
                                 {chunk.GetData(), chunk.GetData() + chunk.Size()}, error))
    return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

// Every test of this kind gets a private data folder and a fresh instance.
class PluginTest : public ::testing::Test
{
protected:
  TempDataHome mHome;
  Instance mPlugin = MakeInstance();
};
