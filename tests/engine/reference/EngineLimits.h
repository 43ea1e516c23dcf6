#pragma once
// Capacities shared by every engine record. Filter banks and per-channel stage state hold
// kMaxChannels channels; the engine itself processes at most kEngineChannels channels in
// sub-blocks of at most kSubBlock frames, so all of its buffers live inside its records.

namespace skelvane_reference
{
inline constexpr int kMaxChannels = 8;
inline constexpr int kEngineChannels = 2;
inline constexpr int kSubBlock = 64;
} // namespace skelvane_reference
