// State framing for the host: the plug-in's state bytes followed by the framework's int32 bypass.
#include <algorithm>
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

namespace
{
// Appends up to n bytes of the stream to chunk; fewer when the stream ends or fails first. False when
// the stream reports more than it was asked for (reading on would go past the buffer).
bool ReadBytes(IBStream* stream, IByteChunk& chunk, int n)
{
  uint8_t buffer[4096];
  while (n > 0)
  {
    const int32 ask = std::min(n, static_cast<int>(sizeof(buffer)));
    int32 read = 0;
    const tresult result = stream->read(buffer, ask, &read);
    if (read < 0 || read > ask)
      return false;
    if (read > 0 && chunk.PutBytes(buffer, read) <= 0)
      return false;
    if (result != kResultOk || read == 0)
      return true;
    n -= read;
  }
  return true;
}
} // namespace

// The state as far as its declared sizes reach, then the host-bypass int32; what follows is left in
// the stream (a host may hand over a window onto a larger one). False for a damaged state.
bool IPlugVST3::ReadStream(IBStream* stream, IByteChunk& chunk)
{
  for (;;)
  {
    const int size = StateSize(chunk);
    if (size < 0 || size > kMaxStateBytes)
      return false;
    if (size <= chunk.Size())
      break;
    if (!ReadBytes(stream, chunk, size - chunk.Size()))
      return false;
    if (chunk.Size() < size)
      break; // the stream ended early: the reader judges what it holds
  }
  return ReadBytes(stream, chunk, static_cast<int>(sizeof(int32_t)));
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
