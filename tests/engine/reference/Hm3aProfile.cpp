#include "Hm3aProfile.h"

namespace skelvane_reference
{
namespace
{
// The single values of one mode, in the order of the profile's fields; each knob table holds its
// value at every position, so that of the knob only the level offset moves the compressor.
struct Hm3aModeValues
{
  double detectorOffsetDb, sidechainShelfDb, sidechainShelfHz, sidechainShelfQ;
  double attack1Ms, attack2Ms, followerWeight, releaseRange1, release1Ms, releaseRange2, release2Ms;
  double memoryAmount, memoryMs;
};

// Comp: 0 from -80 to -44 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCompCurve = {
    0.,      0.,       0.,      0.,      0.,
    0.,      0.,       0.,      0.,      0., // from -80 dB
    0.,      0.,       0.,      0.,      0.,
    0.,      0.,       0.,      0.,      0., // from -70 dB
    0.,      0.,       0.,      0.,      0.,
    0.,      0.,       0.,      0.,      0., // from -60 dB
    0.,      0.,       0.,      0.,      0.,
    0.,      0.,       0.0125,  0.0565,  0.0738527, // from -50 dB
    0.2805,  0.578088, 1.0235,  1.52767, 2.2695,
    2.86745, 3.694,    4.41181, 5.302,   6.07283, // from -40 dB
    6.9995,  7.67255,  8.5655,  9.28785, 10.13,
    10.8399, 11.659,   12.3303, 13.0787, 13.807, // from -30 dB
    14.5605, 15.3376,  16.0405, 16.8384, 17.4935,
    18.287,  18.877,   19.8174, 20.376,  21.4027, // from -20 dB
    21.839,  22.984,   23.283,  24.6134, 24.659,
    26.1912, 26.1912,  27.6684, 27.6684, 29.1131, // from -10 dB
    29.1131, 30.2652,  30.2652, 32.1349, 32.1349,
    32.1349, 32.5405,  33.057,  33.6465, 34.095, // from 0 dB
    34.536,  34.807,   35.073,  35.259,  35.481,
    35.7335, 35.963,   36.134,  36.301,  36.4555, // from 10 dB
    36.6025, 36.726,   36.8495, 37.0918, 37.334,
    37.3577, 37.3815,  37.4052, 37.429,  37.4527, // from 20 dB
    37.4765, 37.5002,  37.524,  37.5477, 37.5715,
    37.5952, 37.619,   37.6427, 37.6665, 37.6902, // from 30 dB
    37.714,                                       // from 40 dB
};

// Limit: 0 from -80 to -44 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kLimitCurve = {
    0.,      0.,       0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,       0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,       0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,       0.,      0.,      0.,      0.,      0.,      0.0125,  0.0935,  0.0935,  // from -50 dB
    0.3195,  0.717603, 1.304,   1.83756, 2.642,   3.36362, 4.264,   5.02625, 5.966,   6.80887, // from -40 dB
    7.826,   8.53932,  9.531,   10.3457, 11.3435, 12.1557, 13.14,   13.9846, 14.9387, 15.8045, // from -30 dB
    16.782,  17.6765,  18.608,  19.5624, 20.525,  21.5265, 22.444,  23.5594, 24.4745, 25.5462, // from -20 dB
    26.21,   27.515,   28.399,  29.4923, 29.688,  32.0202, 32.3765, 32.8034, 32.9165, 32.9165, // from -10 dB
    32.9165, 33.0396,  33.0396, 33.9135, 33.9135, 33.9135, 33.9135, 33.9135, 34.0965, 34.0965, // from 0 dB
    34.0965, 34.0965,  34.0965, 34.0965, 34.0965, 34.0965, 34.0965, 34.3065, 34.587,  34.587,  // from 10 dB
    34.587,  34.6245,  36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  // from 20 dB
    36.243,  36.243,   36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  36.243,  // from 30 dB
    36.243,                                                                                    // from 40 dB
};

constexpr KnobTable11 kPeakReductionTable = {-200.,    -59.5813, -49.5354, -39.5162, -28.4031, -20.1987,
                                             -13.7041, -9.11375, -5.0111,  -1.90156, 0.};

constexpr Hm3aModeValues kCompValues = {
    17.6,         // mDetectorOffsetDb
    2.87148,      // mSidechainShelfDb
    1182.4,       // mSidechainShelfHz
    0.419025,     // mSidechainShelfQ
    5.86025,      // mAttack1Ms
    88.8614,      // mAttack2Ms
    0.857631,     // mFollowerWeight
    312621000.,   // mReleaseRange1
    80.5333,      // mRelease1Ms
    3116.69,      // mReleaseRange2
    2679.44,      // mRelease2Ms
    0.000044171,  // mMemoryAmount
    0.0000616351, // mMemoryMs
};

constexpr Hm3aModeValues kLimitValues = {
    17.6,         // mDetectorOffsetDb
    2.87148,      // mSidechainShelfDb
    1182.4,       // mSidechainShelfHz
    0.419025,     // mSidechainShelfQ
    6.78617,      // mAttack1Ms
    96.8944,      // mAttack2Ms
    0.787953,     // mFollowerWeight
    1001860000.,  // mReleaseRange1
    61.0132,      // mRelease1Ms
    2909.77,      // mReleaseRange2
    981.957,      // mRelease2Ms
    0.0000647404, // mMemoryAmount
    0.000102327,  // mMemoryMs
};

constexpr Hm3aHarmonicsConfig kHarmonics = {36.5593,  5278.2,  0.19397, 0.269886, 1.29856,
                                            0.159715, 14.7198, 1.35566, 18420.,   0.440407};

KnobTable11 Filled(double value)
{
  KnobTable11 t;
  t.fill(value);
  return t;
}

Hm3aProfile MakeProfile(const GainReductionCurve& curve, const Hm3aModeValues& v)
{
  Hm3aProfile p;
  p.mCurve = curve;
  p.mPeakReductionTable = kPeakReductionTable;
  p.mDetectorOffsetDb = v.detectorOffsetDb;
  p.mSidechainShelfDb = v.sidechainShelfDb;
  p.mSidechainShelfHz = v.sidechainShelfHz;
  p.mSidechainShelfQ = v.sidechainShelfQ;
  p.mAttack1Ms = Filled(v.attack1Ms);
  p.mAttack2Ms = Filled(v.attack2Ms);
  p.mFollowerWeight = Filled(v.followerWeight);
  p.mReleaseRange1 = Filled(v.releaseRange1);
  p.mRelease1Ms = Filled(v.release1Ms);
  p.mReleaseRange2 = Filled(v.releaseRange2);
  p.mRelease2Ms = Filled(v.release2Ms);
  p.mMemoryAmount = v.memoryAmount;
  p.mMemoryMs = v.memoryMs;
  p.mHarmonics = kHarmonics;
  return p;
}
} // namespace

Hm3aProfile MakeHm3aCompProfile()
{
  return MakeProfile(kCompCurve, kCompValues);
}

Hm3aProfile MakeHm3aLimitProfile()
{
  return MakeProfile(kLimitCurve, kLimitValues);
}
} // namespace skelvane_reference
