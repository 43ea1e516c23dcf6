#pragma once
// Meter senders: the audio thread computes peak and average of a block and pushes them into a
// lock-free single-producer/single-consumer queue; the idle tick transmits the queued data to the
// control with the sender's tag (IEditorDelegate::SendControlMsgFromDelegate, message kUpdateMessage,
// data = one ISenderData).
#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "IPlugConstants.h"

namespace iplug
{
template <int MAXNC = 1, typename T = std::pair<float, float>> struct ISenderData
{
  int ctrlTag = kNoTag;
  int nChans = MAXNC;
  int chanOffset = 0;
  std::array<T, MAXNC> vals{}; // {peak, average} as linear magnitudes
};
} // namespace iplug
