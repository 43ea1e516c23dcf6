/*
 * Lays out sample memory for a plug-in's input and output buses and describes it through
 * Vst::AudioBusBuffers. prepare fixes the frame limit and sample width and rebuilds both sides, so
 * it must run before samples are written or read and again after a layout change. setInput and
 * output then go through the pointer tables of the width that prepare chose.
 */
#include "vsthost/ProcessBuffers.h"

namespace vsthost {

using namespace Steinberg;

void ProcessBuffers::prepare(const std::vector<int>& inputChannels, const std::vector<int>& outputChannels,
                             int maxFrames, int32 symbolicSampleSize) {
  maxFrames_ = maxFrames > 0 ? maxFrames : 0;
  sampleSize_ = symbolicSampleSize;
  prepareSide(in_, inputs_, inputChannels);
  prepareSide(out_, outputs_, outputChannels);
}

void ProcessBuffers::prepareSide(Side& side, std::vector<Vst::AudioBusBuffers>& buses,
                                 const std::vector<int>& channels) {
  size_t total = 0;
  for (int n : channels) total += static_cast<size_t>(n > 0 ? n : 0);
  // At least one frame per channel, so a frame limit of 0 still gives each channel a real address.
  // Channels {2, 1} with 512 frames need 1536 samples, starting at 0, 512 and 1024.
  const size_t frames = static_cast<size_t>(maxFrames_ > 0 ? maxFrames_ : 1);
  side.store32.assign(total * frames, 0.0f);
  side.store64.assign(total * frames, 0.0);
  side.f32.assign(channels.size(), {});
  side.f64.assign(channels.size(), {});
  buses.assign(channels.size(), Vst::AudioBusBuffers{});
  size_t next = 0;
  for (size_t b = 0; b < channels.size(); ++b) {
    for (int c = 0; c < channels[b]; ++c, next += frames) {
      side.f32[b].push_back(side.store32.data() + next);
      side.f64[b].push_back(side.store64.data() + next);
    }
    buses[b].numChannels = static_cast<int32>(side.f32[b].size());
    // The 32-bit and 64-bit pointers share a union in AudioBusBuffers, so only the one matching
    // the sample size is set.
    if (sampleSize_ == Vst::kSample64)
      buses[b].channelBuffers64 = side.f64[b].empty() ? nullptr : side.f64[b].data();
    else
      buses[b].channelBuffers32 = side.f32[b].empty() ? nullptr : side.f32[b].data();
  }
}

int ProcessBuffers::channels(bool input, int bus) const {
  const auto& buses = input ? inputs_ : outputs_;
  return bus >= 0 && bus < static_cast<int>(buses.size()) ? buses[bus].numChannels : 0;
}

// The bus and channel must exist in the prepared layout, and frames must not exceed the prepared
// count.
void ProcessBuffers::setInput(int bus, int channel, const double* samples, int frames) {
  if (sampleSize_ == Vst::kSample64) {
    double* to = in_.f64[bus][channel];
    for (int i = 0; i < frames; ++i) to[i] = samples[i];
  } else {
    float* to = in_.f32[bus][channel];
    for (int i = 0; i < frames; ++i) to[i] = static_cast<float>(samples[i]);
  }
}

double ProcessBuffers::output(int bus, int channel, int frame) const {
  return sampleSize_ == Vst::kSample64 ? out_.f64[bus][channel][frame] : out_.f32[bus][channel][frame];
}

void ProcessBuffers::clearOutputSilence() {
  for (auto& bus : outputs_) bus.silenceFlags = 0;
}

}  // namespace vsthost
