#pragma once
// The plug-in's parameter indexes, the choice enumerations and the tags of the editor controls that
// the plug-in addresses: shared by the parameter table and the editor layout.

namespace skelvane
{
enum EParam
{
  kInput = 0,
  kDrive,
  kRatio,
  kAttack,
  kRelease,
  kLeftBypass,
  kPeakReduction,
  kHm3aBypass,
  kOrder,
  kOutput,
  kBypass,
  kAutoGain,
  kLeftModel,
  kHmDsRatio,
  kHmDsDrive,
  kHmDsAttack,
  kHmDsRelease,
  kHmDsDistortion,
  kHmDsSaturation,
  kHmDsWarmth,
  kMix,
  kHm3aMode,
  kNumParams
};

enum ERatio
{
  kRatio4 = 0,
  kRatio8,
  kRatio12,
  kRatio20,
  kRatioAll
};

enum EHmDsRatio
{
  kHmDsRatio4 = 0,
  kHmDsRatio6,
  kHmDsRatio10,
  kHmDsRatioNuke,
  kHmDsRatio2
};

enum EOrder
{
  kOrderHm76First = 0,
  kOrderHm3aFirst
};

enum ELeftModel
{
  kLeftModelHm76 = 0,
  kLeftModelHmDs
};

enum EHm3aMode
{
  kHm3aComp = 0,
  kHm3aLimit
};

enum ECtrlTag
{
  kCtrlTagTitle = 0,
  kCtrlTagStatus,
  kCtrlTagInputMeter,
  kCtrlTagOutputMeter,
  kCtrlTagGrLeft,
  kCtrlTagGrHm3a
};
} // namespace skelvane
