#include "Hm76Profile.h"

namespace skelvane_reference
{
namespace
{
// One ratio's curve as the calibration gives it: 0 up to a level, then one point per dB, then
// equal steps up to +40 dB (a step of 0 holds the last point).
struct Hm76CurveRows
{
  int lastZeroDb;
  std::array<double, 40> points;
  int count;
  double tailStepDb;
};

struct Hm76KnobRows
{
  KnobTable7 attack1Ms, attack2Ms, followerWeight, releaseRange1, release1Ms, releaseRange2, release2Ms;
  double memoryAmount, memoryMs;
};

// Calibration data of DI-76, one block per ratio in the order "4", "8", "12", "20", "All".
constexpr Hm76CurveRows kCurveRows[kHm76RatioCount] = {
    // "4": 0 up to -32 dB, then one point per dB, then steps of 0.6345 dB up to +40 dB
    {-32,
     {0.0815,  0.439, 0.956,   1.632,   2.393,   3.215,   4.01562, 4.889,   5.70412, 6.583,
      7.40125, 8.282, 9.1225,  9.987,   10.8308, 11.698,  12.5352, 13.384,  14.1998, 15.026,
      15.8205, 16.63, 17.4029, 18.201,  18.9368, 19.692,  20.3941, 21.121,  21.8172, 22.538,
      23.2103, 23.9,  24.5411, 25.1752, 25.7883, 26.3823, 26.9193, 27.4563, 27.9932, 28.5546},
     40,
     0.6345},
    // "8": 0 up to -30 dB, then one point per dB, then steps of 0.717 dB up to +40 dB
    {-30,
     {0.037875, 0.348,   0.955375, 1.777,   2.63637, 3.563,   4.45162, 5.41,   6.30837, 7.272,
      8.19125,  9.137,   10.0588,  11.005,  11.9265, 12.867,  13.7722, 14.694, 15.582,  16.486,
      17.3521,  18.248,  19.0855,  19.949,  20.7529, 21.586,  22.3774, 23.196, 23.9589, 24.745,
      25.453,   26.1495, 26.8115,  27.4551, 28.0436, 28.6507, 29.3137, 29.9902},
     38,
     0.717},
    // "12": 0 up to -28 dB, then one point per dB, then steps of 0.762 dB up to +40 dB
    {-28,
     {0.253,   1.019,   1.89125, 2.875,   3.80037, 4.804,   5.742,   6.749,   7.7075,
      8.691,   9.64975, 10.635,  11.5932, 12.575,  13.5245, 14.494,  15.43,   16.386,
      17.3058, 18.259,  19.1561, 20.083,  20.9532, 21.854,  22.7117, 23.598,  24.4261,
      25.282,  26.0517, 26.8055, 27.5115, 28.2192, 28.9322, 29.6607, 30.4357, 31.2075},
     36,
     0.762},
    // "20": 0 up to -26 dB, then one point per dB, then steps of 0.7945 dB up to +40 dB
    {-26,
     {0.6895,  1.665,  2.6075,  3.623,   4.57737, 5.603,   6.58025, 7.583,   8.55975, 9.562,  10.539,  11.54,
      12.514,  13.51,  14.476,  15.464,  16.4136, 17.4,    18.3388, 19.311,  20.227,  21.176, 22.0784, 23.014,
      23.8981, 24.814, 25.6466, 26.4679, 27.2554, 28.0385, 28.8085, 29.5938, 30.4247, 31.2466},
     34,
     0.7945},
    // "All": 0 up to -32 dB, then one point per dB, then steps of 0 dB up to +40 dB
    {-32,
     {0.350375, 1.366,  2.39887, 3.455,   4.40763, 5.417,   6.35625, 7.364,  8.3025,  9.309,
      10.248,   11.255, 12.2125, 13.192,  14.1385, 15.104,  16.0392, 16.993, 17.9153, 18.854,
      19.7495,  20.653, 21.515,  22.409,  23.2567, 24.132,  24.9451, 25.782, 26.5434, 27.321,
      27.9924,  28.691, 29.4247, 30.1729, 30.9644, 31.7165, 32.3505, 32.8243},
     38,
     0.},
};

constexpr Hm76KnobRows kKnobRows[kHm76RatioCount] = {
    {                                                                        // "4"
     {1.01564, 0.677247, 0.444661, 0.287466, 0.182987, 0.114692, 0.0707814}, // mAttack1Ms
     {9.8692, 7.84468, 6.12925, 4.70737, 3.55376, 2.63716, 1.92364},         // mAttack2Ms
     {0.771305, 0.755001, 0.737929, 0.720109, 0.701567, 0.682338, 0.662467}, // mFollowerWeight
     {3.48032, 2.90796, 2.71904, 2.84512, 3.33153, 4.36563, 6.40188},        // mReleaseRange1
     {855.108, 745.603, 620.348, 492.496, 373.088, 269.687, 186.015},        // mRelease1Ms
     {3.48032, 2.90796, 2.71904, 2.84512, 3.33153, 4.36563, 6.40188},        // mReleaseRange2
     {1260.56, 746.309, 438.706, 256.052, 148.383, 85.3766, 48.7747},        // mRelease2Ms
     0.00045679,
     11689.7},
    {                                                                         // "8"
     {0.705411, 0.492901, 0.339593, 0.230696, 0.154527, 0.102059, 0.0664627}, // mAttack1Ms
     {8.51254, 7.05504, 5.74305, 4.59185, 3.60608, 2.78154, 2.10736},         // mAttack2Ms
     {0.817821, 0.814016, 0.810151, 0.806224, 0.802236, 0.798187, 0.794076},  // mFollowerWeight
     {5.0533, 3.74703, 3.22672, 3.22699, 3.74797, 5.05542, 7.91918},          // mReleaseRange1
     {1249.94, 855.016, 575.874, 381.9, 249.367, 160.324, 101.491},           // mRelease1Ms
     {5.0533, 3.74703, 3.22672, 3.22699, 3.74797, 5.05542, 7.91918},          // mReleaseRange2
     {1364.38, 1150.34, 966.691, 809.69, 675.957, 562.457, 466.475},          // mRelease2Ms
     0.0277382,
     2785.24},
    {                                                                         // "12"
     {0.478766, 0.330325, 0.224026, 0.149346, 0.0978654, 0.063038, 0.039913}, // mAttack1Ms
     {8.20911, 6.35757, 4.83479, 3.61039, 2.64741, 1.90625, 1.34781},         // mAttack2Ms
     {0.850587, 0.843704, 0.836412, 0.828688, 0.820515, 0.811873, 0.802746},  // mFollowerWeight
     {6.24787, 4.66494, 4.08572, 4.1976, 5.05875, 7.15146, 11.8592},          // mReleaseRange1
     {1383.83, 983.718, 682.637, 462.423, 305.787, 197.392, 124.385},         // mRelease1Ms
     {6.24787, 4.66494, 4.08572, 4.1976, 5.05875, 7.15146, 11.8592},          // mReleaseRange2
     {1563.72, 1397.29, 1231.74, 1071.17, 918.982, 777.789, 649.417},         // mRelease2Ms
     0.0264161,
     830.949},
    {                                                                           // "20"
     {0.324941, 0.221373, 0.147788, 0.0966829, 0.0619804, 0.0389363, 0.023969}, // mAttack1Ms
     {7.91649, 5.72906, 4.07017, 2.83871, 1.9436, 1.30639, 0.862024},           // mAttack2Ms
     {0.884666, 0.874475, 0.863523, 0.851778, 0.83921, 0.825794, 0.81151},      // mFollowerWeight
     {7.72483, 5.80771, 5.17341, 5.46016, 6.82795, 10.1165, 17.7595},           // mReleaseRange1
     {1532.05, 1131.79, 809.193, 559.924, 374.971, 243.029, 152.444},           // mRelease1Ms
     {7.72483, 5.80771, 5.17341, 5.46016, 6.82795, 10.1165, 17.7595},           // mReleaseRange2
     {1792.19, 1697.24, 1569.46, 1417.1, 1249.38, 1075.56, 904.106},            // mRelease2Ms
     0.025157,
     247.905},
    {                                                                           // "All"
     {0.324941, 0.221373, 0.147788, 0.0966829, 0.0619804, 0.0389363, 0.023969}, // mAttack1Ms
     {7.91649, 5.72906, 4.07017, 2.83871, 1.9436, 1.30639, 0.862024},           // mAttack2Ms
     {0.884666, 0.874475, 0.863523, 0.851778, 0.83921, 0.825794, 0.81151},      // mFollowerWeight
     {2.19041, 1.46043, 0.986812, 0.675748, 0.468957, 0.329821, 0.235083},      // mReleaseRange1
     {143.405, 59.2277, 24.1303, 9.69789, 3.84476, 1.50362, 0.580075},          // mRelease1Ms
     {2.19041, 1.46043, 0.986812, 0.675748, 0.468957, 0.329821, 0.235083},      // mReleaseRange2
     {179.86, 85.8876, 40.4899, 18.8443, 8.65833, 3.92742, 1.75873},            // mRelease2Ms
     0.025157,
     247.905},
};

constexpr Hm76HarmonicsConfig kHarmonics = {0.116335, 91.8021,  0.229472, 61.7891, -0.380405,
                                            45.1286,  0.470226, 47163.8,  0.489427};

GainReductionCurve MakeCurve(const Hm76CurveRows& rows)
{
  GainReductionCurve curve{};
  const int first = rows.lastZeroDb + 1 - static_cast<int>(kCurveLowDb);
  for (int i = 0; i < rows.count; ++i)
    curve[first + i] = rows.points[i];
  const int last = first + rows.count - 1;
  for (int k = last + 1; k < kCurvePoints; ++k)
    curve[k] = rows.points[rows.count - 1] + rows.tailStepDb * (k - last);
  return curve;
}

RatioVariant MakeVariant(const Hm76CurveRows& curve, const Hm76KnobRows& knobs)
{
  RatioVariant v;
  v.mCurve = MakeCurve(curve);
  v.mAttack1Ms = knobs.attack1Ms;
  v.mAttack2Ms = knobs.attack2Ms;
  v.mFollowerWeight = knobs.followerWeight;
  v.mReleaseRange1 = knobs.releaseRange1;
  v.mRelease1Ms = knobs.release1Ms;
  v.mReleaseRange2 = knobs.releaseRange2;
  v.mRelease2Ms = knobs.release2Ms;
  v.mMemoryAmount = knobs.memoryAmount;
  v.mMemoryMs = knobs.memoryMs;
  return v;
}
} // namespace

Hm76Profile MakeHm76Profile()
{
  Hm76Profile profile;
  for (int r = 0; r < kHm76RatioCount; ++r)
    profile.mVariants[r] = MakeVariant(kCurveRows[r], kKnobRows[r]);
  profile.mHarmonics = kHarmonics;
  return profile;
}
} // namespace skelvane_reference
