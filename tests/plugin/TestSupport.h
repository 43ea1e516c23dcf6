#pragma once
// Shared fixtures of the plug-in tests: a private data folder for every instance and instance handles.
#include <gtest/gtest.h>

#include <memory>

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

// Every test of this kind gets a private data folder and a fresh instance.
class PluginTest : public ::testing::Test
{
protected:
  TempDataHome mHome;
  Instance mPlugin = MakeInstance();
};
