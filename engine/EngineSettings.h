#pragma once
// The per-block snapshot of the 22 parameters in the form the engine uses. The plug-in core fills one
// for every block; the engine keeps what it needs of it. Gains are in dB, knob positions as they are
// (DI-76 1..7, RA-DE and ZI-3R 0..10), choices as indexes, switches as booleans, mix as a fraction.

namespace skelvane
{
struct EngineSettings
{
  double inputDb = 0.;
  double driveDb = -24.;
  int ratio = 0; // ERatio index 0..4
  double attack = 5.;
  double release = 4.;
  bool leftEnabled = true;
  double peakReduction = 0.;
  bool hm3aEnabled = true;
  bool limitMode = false;
  bool hm3aFirst = false;
  double outputDb = 0.;
  bool active = true;
  bool autoGain = true;
  bool leftIsHmDs = false;
  int hmDsRatio = 1; // EHmDsRatio index 0..4
  double hmDsDrive = 0.;
  double hmDsAttack = 5.;
  double hmDsRelease = 5.;
  bool distortion = false;
  bool saturation = false;
  bool warmth = false;
  double mix = 1.;

  // Field by field with ==: a field that is not a number differs from itself.
  bool operator==(const EngineSettings&) const = default;
};
} // namespace skelvane
