// State framing for the host: the plug-in's state bytes followed by the framework's int32 bypass.
#include <cstdint>

#include "IPlugVST3.h"
#include "pluginterfaces/base/ibstream.h"

using namespace Steinberg;

namespace iplug
{
tresult PLUGIN_API IPlugVST3::getState(IBStream* stream)
{
  return Guard(
      [&]() -> tresult
      {
        if (!stream)
          return kInvalidArgument;
        IdleFromHostCall(true);
        IByteChunk chunk;
        const int32_t bypass = GetBypassed() ? 1 : 0;
        // The bypass goes after the plug-in's bytes; setState relies on this order.
        if (!SerializeState(chunk) || chunk.Put(&bypass) <= 0)
          return kResultFalse;
        int32 written = 0;
        // A short write counts as failure even when the stream reports success.
        if (stream->write(chunk.GetData(), chunk.Size(), &written) != kResultOk || written != chunk.Size())
          return kResultFalse;
        return kResultOk;
      });
}

// Reads until the stream returns 0 bytes. The limit is tested before appending, so the chunk never
// grows past 16384 bytes; with 16384 held, one more byte fails the read.
bool IPlugVST3::ReadStream(IBStream* stream, IByteChunk& chunk)
{
  uint8_t buffer[4096];
  for (;;)
  {
    int32 read = 0;
    if (stream->read(buffer, sizeof(buffer), &read) != kResultOk || read < 0)
      return false;
    if (read == 0)
      return true;
    if (chunk.Size() + read > kMaxStateBytes || chunk.PutBytes(buffer, read) <= 0)
      return false;
  }
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* stream)
{
  return Guard(
      [&]() -> tresult
      {
        if (!stream)
          return kInvalidArgument;
        IdleFromHostCall(false);
        int64 start = 0;
        const bool seekable = stream->tell(&start) == kResultOk;
        IByteChunk chunk;
        if (!ReadStream(stream, chunk) || chunk.Size() == 0)
          return kResultFalse;
        int pos = UnserializeState(chunk, 0);
        if (pos < 0)
          return kResultFalse;
        // A state that ends before the bypass value is still accepted and leaves the bypass as it
        // was.
        int32_t bypass = 0;
        if (const int next = chunk.Get(&bypass, pos); next >= 0)
        {
          pos = next;
          // Both copies are set: the parameter that the controller reports and the flag that
          // processing tests.
          mBypassParam.Set(bypass != 0 ? 1. : 0.);
          SetBypassed(bypass != 0);
        }
        // ReadStream has consumed the stream to its end, so the position is put back just after
        // the bytes used: start 100 and 44 bytes give 144.
        if (seekable)
          stream->seek(start + pos, IBStream::kIBSeekSet, nullptr);
        OnRestoreState();
        return kResultOk;
      });
}
} // namespace iplug
