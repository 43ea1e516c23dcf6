#pragma once
// The module's class factory: factory information, the registered classes and their create functions.
// One factory exists at a time; Acquire creates it on first use and adds a reference on later calls.
#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace iplug
{
class CPluginFactory : public Steinberg::IPluginFactory3
{
public:
  using CreateFunc = Steinberg::FUnknown* (*)(void* context);

  // [any thread] The module's factory (new or with one more reference); fill registers the classes
  // of a new factory. Null when no factory could be made.
  static Steinberg::IPluginFactory* Acquire(const Steinberg::PFactoryInfo& info,
                                            void (*fill)(CPluginFactory&));

  explicit CPluginFactory(const Steinberg::PFactoryInfo& info);
  virtual ~CPluginFactory();

  bool registerClass(const Steinberg::PClassInfo2& info, CreateFunc create, void* context = nullptr);

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;
  // IPluginFactory
  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) override;
  // IPluginFactory2
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  // IPluginFactory3
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                    Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
  struct Entry
  {
    Steinberg::PClassInfo2 info;
    CreateFunc create;
    void* context;
  };
  const Entry* Find(Steinberg::int32 index) const;
  // A reference unless the last one is being released (the factory is then going away).
  bool TryAddRef();

  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::PFactoryInfo mFactoryInfo;
  std::vector<Entry> mEntries;
};
} // namespace iplug
