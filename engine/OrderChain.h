#pragma once
// One complete series chain of the engine: the left slot (DI-76 and RA-DE side by side) and the
// ZI-3R slot (its Comp and Limit instances side by side). Inside a slot both models process every
// sub-block, the selected one on the slot's buffers and the other on a copy, and a 20-ms ramp
// crossfades between them; a second ramp per slot blends the slot's output with its input to switch
// it on and off. Plain data: copying a chain copies its whole processing state.
//
// With one or two channels a slot's two models run together in the block kernels of the active path
// (SlotKernels.h); ZI-3R's Comp and Limit share one detection there while their shelves agree. More
// channels, or shelves that differ, run the models' own Process one after the other.

#include "EngineLimits.h"
#include "EngineSettings.h"
#include "Hm3aModel.h"
#include "Hm76Model.h"
#include "HmDsModel.h"
#include "LinearRamp.h"

#include <array>

namespace skelvane
{
using SubBlockBuffers = std::array<std::array<double, kSubBlock>, kEngineChannels>;

struct OrderChain
{
  Hm76Model mHm76;
  Hm3aModel mHm3aComp;
  Hm3aModel mHm3aLimit;
  HmDsModel mHmDs;
  LinearRamp mLeftEnable{1., 1., 0.};
  LinearRamp mHm3aEnable{1., 1., 0.};
  LinearRamp mModelRamp;  // 0 = DI-76, 1 = RA-DE
  LinearRamp mModeRamp;   // 0 = Comp, 1 = Limit
  SubBlockBuffers mDry{}; // the input of the slot being processed
  SubBlockBuffers mAlt{}; // the signal of the slot's second model

  OrderChain(const Hm76Profile& hm76, const Hm3aProfile& comp, const Hm3aProfile& limit,
             const HmDsProfile& hmDs)
      : mHm76(hm76), mHm3aComp(comp), mHm3aLimit(limit), mHmDs(hmDs)
  {
  }

  // Prepares every model for a sample rate: DI-76, ZI-3R Comp and Limit, then RA-DE.
  void Prepare(double sampleRate);
  // Maps what differs from previous (everything when previous is null) and sets the ramps' targets.
  void ApplySettings(const EngineSettings& s, const EngineSettings* previous, double rampStep);
  // Channels: 1 or 2, frames: 1..kSubBlock; drive gains are per frame, null for 1 throughout. Return the
  // slot's reduction (dB).
  double ProcessLeftSlot(double* const* channels, int channelCount, int frameCount, const double* hm76Drive,
                         const double* hmDsDrive);
  double ProcessHm3aSlot(double* const* channels, int channelCount, int frameCount);
  // Clears every model's states; ramps, settings and coefficients stay.
  void Reset();
  // Every ramp onto its target and the RA-DE colour crossfades onto their switches.
  void SnapRamps();
  // Everything of other except the scratch buffers.
  void CopyStateFrom(const OrderChain& other);
};

double ProcessHm76WithDrive(double* const* channels, int channelCount, int frameCount,
                            const double* driveGains, Hm76Model& model);
double ProcessHmDsWithDrive(double* const* channels, int channelCount, int frameCount,
                            const double* driveGains, HmDsModel& model);
// Moves channels toward alt by the ramp; returns the ramp value of the last frame.
double CrossfadeToAlternate(double* const* channels, double* const* alt, int channelCount, int frameCount,
                            LinearRamp& ramp);
// Blends channels with dry by the ramp (0 = dry); returns the largest ramp value of the block.
double ApplySlotEnable(double* const* channels, double* const* dry, int channelCount, int frameCount,
                       LinearRamp& ramp);
} // namespace skelvane
