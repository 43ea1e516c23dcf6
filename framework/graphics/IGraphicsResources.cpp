/*
 * Keeps a process-wide table from names to embedded bytes behind a mutex; lookups return a pointer
 * and size by value, so the lock is not held while the bytes are used.
 */
#include "IGraphicsResources.h"

#include <map>
#include <mutex>
#include <string>

namespace iplug
{
namespace igraphics
{
namespace
{
struct Registry
{
  std::mutex mutex;
  std::map<std::string, IResource> resources;
};

// Built on first use, so registering during static initialisation works too.
Registry& GetRegistry()
{
  static Registry registry;
  return registry;
}
} // namespace

void RegisterResource(const char* name, const void* data, size_t size)
{
  if (!name || !data)
    return;
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.resources[name] = IResource{static_cast<const uint8_t*>(data), size};
}

IResource FindResource(const char* name)
{
  if (!name)
    return {};
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.resources.find(name);
  return it == r.resources.end() ? IResource{} : it->second;
}
} // namespace igraphics
} // namespace iplug
