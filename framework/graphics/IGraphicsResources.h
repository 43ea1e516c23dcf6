#pragma once
// Embedded resources (fonts, SVG) found by file name, e.g. "Roboto-Regular.ttf". The part of the
// program that embeds them registers each once at start-up; IGraphics::LoadFont and LoadSVG look
// them up. The bytes are not copied and must stay valid for the program's lifetime. [any thread]
#include <cstddef>
#include <cstdint>

namespace iplug
{
namespace igraphics
{
struct IResource
{
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// A later registration of the same name replaces the earlier one.
void RegisterResource(const char* name, const void* data, size_t size);
// The resource of that name; an empty IResource when none is registered.
IResource FindResource(const char* name);
} // namespace igraphics
} // namespace iplug
