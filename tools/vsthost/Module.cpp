/*
 * Loads a VST3 library, runs its entry function and reads the class list from its factory. Open
 * goes through library, entry and factory in this order, and the destructor goes back. An Open
 * that fails midway leaves the clean-up to the destructor, for which handle_ and entered_ tell how
 * far it came.
 */
#include "vsthost/Module.h"

#include "vsthost/Strings.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace vsthost {
namespace {

using EntryFunc = bool (*)(void*);
using ExitFunc = bool (*)();
using FactoryFunc = Steinberg::IPluginFactory* (*)();

ClassInfo FromInfo(const Steinberg::PClassInfo& info) {
  ClassInfo out;
  // The class id is 16 raw bytes that may contain zeros, so it is copied by size and not as a
  // string.
  std::memcpy(out.cid, info.cid, sizeof(Steinberg::TUID));
  out.cidText = UidText(info.cid);
  out.category = FieldText(info.category, sizeof info.category);
  out.name = FieldText(info.name, sizeof info.name);
  out.cardinality = info.cardinality;
  return out;
}

// Adds what only the newer class info has; for a factory without IPluginFactory2 these fields keep
// their defaults.
void AddInfo2(ClassInfo& out, const Steinberg::PClassInfo2& info) {
  out.subCategories = FieldText(info.subCategories, sizeof info.subCategories);
  out.vendor = FieldText(info.vendor, sizeof info.vendor);
  out.version = FieldText(info.version, sizeof info.version);
  out.sdkVersion = FieldText(info.sdkVersion, sizeof info.sdkVersion);
  out.classFlags = info.classFlags;
}

}  // namespace

// Turns a bundle directory into the library inside it: "/x/Foo.vst3/" becomes
// "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". A path that is no directory comes back unchanged, so
// a library can also be named directly.
std::string BundleLibraryPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  // With the error code a path that cannot be examined counts as no directory instead of throwing.
  if (!fs::is_directory(p, ec)) return path;
  while (!p.empty() && !p.has_filename()) p = p.parent_path();  // trailing slash
  return (p / "Contents" / "x86_64-linux" / p.stem()).string() + ".so";
}

std::unique_ptr<Module> Module::Open(const std::string& path, std::string& error) {
  std::unique_ptr<Module> module(new Module);
  module->libraryPath_ = BundleLibraryPath(path);
  // RTLD_NOW makes missing symbols fail here and not in the middle of a later call; RTLD_LOCAL
  // keeps the plug-in's symbols from serving other libraries.
  module->handle_ = dlopen(module->libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->handle_) {
    const char* why = dlerror();
    error = "cannot load " + module->libraryPath_ + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  // A library without ModuleEntry is accepted. entered_ is set only after a successful entry, so
  // ModuleExit is not called without one.
  if (auto entry = reinterpret_cast<EntryFunc>(dlsym(module->handle_, "ModuleEntry"))) {
    if (!entry(module->handle_)) {
      error = "ModuleEntry of " + module->libraryPath_ + " failed";
      return nullptr;
    }
    module->entered_ = true;
  }
  auto getFactory = reinterpret_cast<FactoryFunc>(dlsym(module->handle_, "GetPluginFactory"));
  if (!getFactory) {
    error = module->libraryPath_ + " exports no GetPluginFactory";
    return nullptr;
  }
  // owned takes over the reference that GetPluginFactory returns and adds none.
  module->factory_ = Steinberg::owned(getFactory());
  if (!module->factory_) {
    error = "GetPluginFactory of " + module->libraryPath_ + " returned null";
    return nullptr;
  }
  // The context reaches instances through initialize; not through IPluginFactory3::setHostContext, which
  // some factories keep for good (and crash on when it is taken back).
  module->host_ = Steinberg::owned(new HostApplication);
  return module;
}

// The factory's code lives in the library, so it is released before ModuleExit, and dlclose comes
// last. Objects made by the factory must be gone before this runs.
Module::~Module() {
  factory_ = nullptr;
  if (handle_) {
    if (entered_) {
      if (auto exit = reinterpret_cast<ExitFunc>(dlsym(handle_, "ModuleExit"))) exit();
    }
    dlclose(handle_);
  }
}

FactoryInfo Module::factoryInfo() const {
  Steinberg::PFactoryInfo info{};
  FactoryInfo out;
  if (factory_->getFactoryInfo(&info) != Steinberg::kResultOk) return out;
  out.vendor = FieldText(info.vendor, sizeof info.vendor);
  out.url = FieldText(info.url, sizeof info.url);
  out.email = FieldText(info.email, sizeof info.email);
  out.flags = info.flags;
  return out;
}

// Classes whose info cannot be read are skipped, so a position in the result may differ from the
// factory's index: if class 1 of 3 fails, out[1] is factory class 2.
std::vector<ClassInfo> Module::classes() const {
  std::vector<ClassInfo> out;
  Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2(factory_);
  const Steinberg::int32 count = factory_->countClasses();
  for (Steinberg::int32 i = 0; i < count; ++i) {
    Steinberg::PClassInfo info{};
    if (factory_->getClassInfo(i, &info) != Steinberg::kResultOk) continue;
    out.push_back(FromInfo(info));
    Steinberg::PClassInfo2 info2{};
    if (factory2 && factory2->getClassInfo2(i, &info2) == Steinberg::kResultOk) AddInfo2(out.back(), info2);
  }
  return out;
}

// The first match wins. The result points into the given vector and is valid only as long as that
// stays alive and unchanged.
const ClassInfo* FindClass(const std::vector<ClassInfo>& classes, const char* category) {
  for (const ClassInfo& c : classes)
    if (c.category == category) return &c;
  return nullptr;
}

}  // namespace vsthost
