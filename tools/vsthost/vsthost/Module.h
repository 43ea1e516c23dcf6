// A loaded VST3 module: the bundle's shared object, its entry and exit calls and its class factory.
#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#include "vsthost/HostObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace vsthost {

struct FactoryInfo {
  std::string vendor, url, email;
  Steinberg::int32 flags = 0;
};

struct ClassInfo {
  Steinberg::TUID cid{};
  std::string cidText;  // the four words in hexadecimal
  std::string category, name;
  Steinberg::int32 cardinality = 0;
  // From IPluginFactory2 when the factory offers it, empty otherwise.
  std::string subCategories, vendor, version, sdkVersion;
  Steinberg::uint32 classFlags = 0;
};

inline constexpr const char* kAudioEffectCategory = "Audio Module Class";
inline constexpr const char* kControllerCategory = "Component Controller Class";

class Module {
 public:
  // Opens a bundle folder (X.vst3, loading Contents/x86_64-linux/X.so) or a shared object directly.
  // Calls ModuleEntry (when exported) before GetPluginFactory. Null with a reason on failure.
  static std::unique_ptr<Module> Open(const std::string& path, std::string& error);
  ~Module();  // releases the factory, then ModuleExit, then dlclose
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  Steinberg::IPluginFactory* factory() const { return factory_.get(); }
  // The host context of every instance of the module.
  HostApplication& host() const { return *host_; }
  const std::string& libraryPath() const { return libraryPath_; }
  FactoryInfo factoryInfo() const;
  std::vector<ClassInfo> classes() const;

 private:
  Module() = default;
  void* handle_ = nullptr;
  bool entered_ = false;
  std::string libraryPath_;
  Steinberg::IPtr<HostApplication> host_;
  Steinberg::IPtr<Steinberg::IPluginFactory> factory_;
};

// The first class of the category, or null.
const ClassInfo* FindClass(const std::vector<ClassInfo>& classes, const char* category);

// The shared object inside a bundle folder, or the path itself when it is not a folder.
std::string BundleLibraryPath(const std::string& path);

}  // namespace vsthost
