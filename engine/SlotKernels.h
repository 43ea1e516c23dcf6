#pragma once
// The block kernels of the two slots, one table per kernel path (KernelPath.h). Each runs a slot's
// two models over one sub-block of one or two channels, the selected model on channels and the
// other on alt (which holds the same input), and gives both models' largest gain reduction (dB).
//
// hm3aPair: ZI-3R Comp on channels and Limit on alt; only where Hm3aModel::SameDetector holds for the
// block's channels.
// leftPair: DI-76 on channels inside the DI-76 drive and RA-DE on alt inside the RA-DE drive (per-frame
// drive gains, null for 1 throughout); a buffer whose model the slot does not hear (heard, SlotOutputs)
// keeps its drive.

#include "AudioPath.h"
#include "Hm3aModel.h"
#include "Hm76Model.h"
#include "HmDsModel.h"

namespace skelvane
{
// Which outputs of a slot's two models its crossfade reads.
enum SlotOutputs : int
{
  kFirstOutput = 1,  // channels
  kSecondOutput = 2, // alt
  kBothOutputs = 3,
};

struct SlotKernels
{
  void (*hm3aPair)(Hm3aModel& comp, Hm3aModel& limit, double* const* channels, double* const* alt,
                   int channelCount, int frameCount, double& grComp, double& grLimit);
  void (*leftPair)(Hm76Model& hm76, HmDsModel& hmDs, double* const* channels, double* const* alt,
                   int channelCount, int frameCount, const double* hm76Drive, const double* hmDsDrive,
                   int heard, double& grHm76, double& grHmDs);
};

// The kernels of the active path.
const SlotKernels& ActiveSlotKernels();

namespace baseline
{
extern const SlotKernels kSlotKernels;
}
namespace avx2
{
extern const SlotKernels kSlotKernels;
}
} // namespace skelvane
