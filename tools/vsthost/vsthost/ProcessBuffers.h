// Audio buffers for every audio bus, sized once before processing, in 32 and 64 bit.
#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <vector>

namespace vsthost {

class ProcessBuffers {
 public:
  // Channel counts per input and output bus; storage for maxFrames samples per channel.
  void prepare(const std::vector<int>& inputChannels, const std::vector<int>& outputChannels, int maxFrames,
               Steinberg::int32 symbolicSampleSize);

  Steinberg::int32 numInputs() const { return static_cast<Steinberg::int32>(inputs_.size()); }
  Steinberg::int32 numOutputs() const { return static_cast<Steinberg::int32>(outputs_.size()); }
  Steinberg::Vst::AudioBusBuffers* inputs() { return inputs_.empty() ? nullptr : inputs_.data(); }
  Steinberg::Vst::AudioBusBuffers* outputs() { return outputs_.empty() ? nullptr : outputs_.data(); }
  int channels(bool input, int bus) const;
  int maxFrames() const { return maxFrames_; }
  Steinberg::int32 sampleSize() const { return sampleSize_; }

  float* in32(int bus, int channel) { return in_.f32[bus][channel]; }
  double* in64(int bus, int channel) { return in_.f64[bus][channel]; }
  float* out32(int bus, int channel) { return out_.f32[bus][channel]; }
  double* out64(int bus, int channel) { return out_.f64[bus][channel]; }

  // Writes frames of one input channel from doubles (converting to 32 bit when that is the size in use).
  void setInput(int bus, int channel, const double* samples, int frames);
  // Reads a sample of an output channel in the size in use.
  double output(int bus, int channel, int frame) const;
  void setInputSilence(int bus, Steinberg::uint64 flags) { inputs_[bus].silenceFlags = flags; }
  Steinberg::uint64 outputSilence(int bus) const { return outputs_[bus].silenceFlags; }
  void clearOutputSilence();

 private:
  struct Side {
    std::vector<float> store32;
    std::vector<double> store64;
    std::vector<std::vector<float*>> f32;   // [bus][channel]
    std::vector<std::vector<double*>> f64;
  };
  void prepareSide(Side& side, std::vector<Steinberg::Vst::AudioBusBuffers>& buses, const std::vector<int>& channels);

  int maxFrames_ = 0;
  Steinberg::int32 sampleSize_ = Steinberg::Vst::kSample32;
  Side in_, out_;
  std::vector<Steinberg::Vst::AudioBusBuffers> inputs_, outputs_;
};

}  // namespace vsthost
