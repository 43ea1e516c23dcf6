/*
 * Gives the host one shared factory that lists the registered classes and creates instances of
 * them. Acquire reuses the living factory or builds one and has it filled; the last release
 * deletes it, and the destructor clears the global pointer. The info calls and createInstance then
 * read the registered entries without a lock.
 */
#include "CPluginFactory.h"

#include <cstring>
#include <mutex>
#include <new>

#include "Utf16.h"

using namespace Steinberg;

namespace iplug
{
namespace
{
std::mutex gFactoryMutex;
CPluginFactory* gFactory = nullptr; // guarded by gFactoryMutex

void CopyText(char16* dest, int capacity, const char8* text)
{
  Utf8ToUtf16(text, dest, capacity);
}
} // namespace

IPluginFactory* CPluginFactory::Acquire(const PFactoryInfo& info, void (*fill)(CPluginFactory&))
{
  std::lock_guard lock(gFactoryMutex);
  // TryAddRef fails when another thread has dropped the last reference and its destructor is
  // waiting for this mutex. A new factory then takes the dying one's place.
  if (gFactory && gFactory->TryAddRef())
    return gFactory;
  try
  {
    auto* factory = new CPluginFactory(info);
    // Runs with the mutex held, so fill must not call Acquire or release the factory's last
    // reference: both would lock it again.
    if (fill)
      fill(*factory);
    gFactory = factory;
  }
  catch (...)
  {
    return nullptr;
  }
  return gFactory;
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
  std::lock_guard lock(gFactoryMutex);
  // A newer factory may already be registered; its pointer must stay.
  if (gFactory == this)
    gFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunc create, void* context)
{
  if (!create)
    return false;
  mEntries.push_back({info, create, context});
  return true;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  // On a match the macro adds a reference and returns, so the lines below it run only when nothing
  // has matched so far.
  QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
  return ++mRefCount;
}

bool CPluginFactory::TryAddRef()
{
  uint32 count = mRefCount.load();
  // A failed exchange reloads count, so the loop ends with the reference taken (2 becomes 3) or
  // with 0 seen, which is never raised again.
  while (count > 0 && !mRefCount.compare_exchange_weak(count, count + 1))
  {
  }
  return count > 0;
}

uint32 PLUGIN_API CPluginFactory::release()
{
  // Kept in a local because the member is gone after the delete.
  const uint32 left = --mRefCount;
  if (left == 0)
    delete this;
  return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
  return static_cast<int32>(mEntries.size());
}

const CPluginFactory::Entry* CPluginFactory::Find(int32 index) const
{
  // With two entries, 0 and 1 are found; -1 and 2 give null, which callers answer with
  // kInvalidArgument.
  return index >= 0 && index < static_cast<int32>(mEntries.size()) ? &mEntries[static_cast<size_t>(index)]
                                                                   : nullptr;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  const Entry* entry = Find(index);
  if (!info || !entry)
    return kInvalidArgument;
  *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  const Entry* entry = Find(index);
  if (!info || !entry)
    return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  const Entry* entry = Find(index);
  if (!info || !entry)
    return kInvalidArgument;
  const PClassInfo2& src = entry->info;
  *info = PClassInfoW();
  // The ID and the category fields are bytes in both structs and are copied whole; the texts below
  // become UTF-16.
  std::memcpy(info->cid, src.cid, sizeof(TUID));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof(info->category));
  CopyText(info->name, PClassInfo::kNameSize, src.name);
  info->classFlags = src.classFlags;
  std::memcpy(info->subCategories, src.subCategories, sizeof(info->subCategories));
  CopyText(info->vendor, PClassInfoW::kVendorSize, src.vendor);
  CopyText(info->version, PClassInfoW::kVersionSize, src.version);
  CopyText(info->sdkVersion, PClassInfoW::kVersionSize, src.sdkVersion);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid)
    return kInvalidArgument;
  for (const Entry& entry : mEntries)
  {
    // The ID is raw bytes that may contain zeros, so a string comparison could stop early. The
    // first entry that matches decides.
    if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0)
      continue;
    FUnknown* instance = nullptr;
    try
    {
      // An exception from the class's code must not cross into the host; it counts as a null
      // instance.
      instance = entry.create(entry.context);
    }
    catch (...)
    {
      instance = nullptr;
    }
    if (!instance)
      return kOutOfMemory;
    const tresult result = instance->queryInterface(iid, obj);
    // Drops the reference that create returned. After a successful query the caller's own
    // reference keeps the object alive.
    instance->release();
    return result == kResultOk ? kResultOk : kNoInterface;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*)
{
  // The context is accepted but not kept.
  return kResultOk;
}
} // namespace iplug
