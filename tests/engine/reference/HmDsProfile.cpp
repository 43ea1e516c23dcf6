#include "HmDsProfile.h"

namespace skelvane_reference
{
namespace
{
// One ratio's block: its curve and the attack and release times at knob positions 0..10 (both
// attack tables hold the same times).
struct HmDsVariantRows
{
  GainReductionCurve curve;
  KnobTable11 attackMs;
  KnobTable11 releaseMs;
};

constexpr double kFollowerWeight = 0.999;

// Calibration data of RA-DE, one block per ratio in the order "4", "6", "10", "Nuke", "2".

// "4": 0 from -80 dB up to -28 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCurve0 = {
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -50 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -40 dB
    0.,      0.,      0.,      0.018,   0.034,   0.1935,  0.468,   0.8065,  1.318,   1.817,   // from -30 dB
    2.531,   3.171,   4.023,   4.7025,  5.553,   6.2545,  7.11,    7.8365,  8.696,   9.4415,  // from -20 dB
    10.303,  11.0725, 11.932,  12.725,  13.591,  14.4385, 15.351,  16.217,  17.13,   18.077,  // from -10 dB
    18.923,  19.816,  20.6306, 21.522,  22.3416, 23.2346, 24.0569, 24.9531, 25.7737, 26.585,  // from 0 dB
    27.387,  28.1932, 29.0037, 29.8142, 30.6246, 31.4351, 32.2455, 33.056,  33.8665, 34.6769, // from 10 dB
    35.4874, 36.2978, 37.1083, 37.9188, 38.7292, 39.5397, 40.3502, 41.1606, 41.9711, 42.7815, // from 20 dB
    43.592,  44.4025, 45.2129, 46.0234, 46.8338, 47.6443, 48.4548, 49.2652, 50.0757, 50.8862, // from 30 dB
    51.6966,                                                                                  // from 40 dB
};

// "6": 0 from -80 dB up to -28 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCurve1 = {
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -50 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -40 dB
    0.,      0.,      0.,      0.018,   0.018,   0.0515,  0.058,   0.2655,  0.62,    1.0675,  // from -30 dB
    1.726,   2.3785,  3.255,   3.9635,  4.837,   5.57,    6.453,   7.217,   8.114,   8.9005,  // from -20 dB
    9.8,     10.6075, 11.507,  12.334,  13.242,  14.117,  15.066,  15.953,  16.896,  17.871,  // from -10 dB
    18.729,  19.6705, 20.5196, 21.4505, 22.3096, 23.2474, 24.1091, 25.05,   25.914,  26.7982, // from 0 dB
    27.7027, 28.598,  29.4841, 30.3701, 31.2562, 32.1422, 33.0283, 33.9143, 34.8004, 35.6864, // from 10 dB
    36.5724, 37.4585, 38.3445, 39.2306, 40.1166, 41.0027, 41.8887, 42.7748, 43.6608, 44.5469, // from 20 dB
    45.4329, 46.319,  47.205,  48.0911, 48.9771, 49.8632, 50.7492, 51.6353, 52.5213, 53.4073, // from 30 dB
    54.2934,                                                                                  // from 40 dB
};

// "10": 0 from -80 dB up to -28 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCurve2 = {
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -50 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -40 dB
    0.,      0.,      0.,      0.018,   0.018,   0.1285,  0.542,   1.044,   1.941,   2.6125,  // from -30 dB
    3.58,    4.281,   5.266,   5.9865,  6.987,   7.728,   8.755,   9.518,   10.555,  11.3305, // from -20 dB
    12.375,  13.163,  14.214,  15.0125, 16.072,  16.898,  17.99,   18.8225, 19.927,  20.998,  // from -10 dB
    21.851,  22.9055, 23.8042, 24.804,  25.7054, 26.706,  27.61,   28.6144, 29.5201, 30.4515, // from 0 dB
    31.4085, 32.3538, 33.2874, 34.2211, 35.1547, 36.0883, 37.022,  37.9556, 38.8892, 39.8229, // from 10 dB
    40.7565, 41.6901, 42.6238, 43.5574, 44.491,  45.4247, 46.3583, 47.2919, 48.2256, 49.1592, // from 20 dB
    50.0928, 51.0265, 51.9601, 52.8937, 53.8274, 54.761,  55.6946, 56.6283, 57.5619, 58.4955, // from 30 dB
    59.4292,                                                                                  // from 40 dB
};

// "Nuke": 0 from -80 dB up to -28 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCurve3 = {
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -50 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -40 dB
    0.,      0.,      0.,      0.018,   0.018,   0.05,    0.05,    0.138,   0.88,    1.575,   // from -30 dB
    2.532,   3.26,    4.239,   4.9825,  5.971,   6.7415,  7.756,   8.5455,  9.573,   10.379,  // from -20 dB
    11.417,  12.238,  13.291,  14.131,  15.199,  16.073,  17.187,  18.069,  19.193,  20.2975, // from -10 dB
    21.196,  22.273,  23.195,  24.22,   25.1454, 26.1721, 27.1007, 28.1317, 29.0626, 30.0195, // from 0 dB
    31.0025, 31.9736, 32.9329, 33.8921, 34.8513, 35.8106, 36.7698, 37.7291, 38.6883, 39.6476, // from 10 dB
    40.6068, 41.566,  42.5253, 43.4845, 44.4438, 45.403,  46.3623, 47.3215, 48.2807, 49.24,   // from 20 dB
    50.1992, 51.1585, 52.1177, 53.077,  54.0362, 54.9954, 55.9547, 56.9139, 57.8732, 58.8324, // from 30 dB
    59.7917,                                                                                  // from 40 dB
};

// "2": 0 from -80 dB up to -32 dB, then one point per dB up to +40 dB.
constexpr GainReductionCurve kCurve4 = {
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -80 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -70 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -60 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      // from -50 dB
    0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.,      0.044,   // from -40 dB
    0.129,   0.256,   0.422,   0.6155,  0.864,   1.121,   1.454,   1.771,   2.187,   2.5665,  // from -30 dB
    3.067,   3.502,   4.086,   4.5735,  5.244,   5.787,   6.55,    7.143,   7.959,   8.549,   // from -20 dB
    9.383,   9.969,   10.828,  11.4335, 12.346,  12.982,  13.941,  14.528,  15.472,  15.9485, // from -10 dB
    16.929,  17.305,  18.152,  18.623,  19.5743, 20.095,  21.0566, 21.525,  22.493,  23.2761, // from 0 dB
    23.9976, 24.7836, 25.5911, 26.3986, 27.2061, 28.0136, 28.8211, 29.6285, 30.436,  31.2435, // from 10 dB
    32.051,  32.8585, 33.666,  34.4735, 35.281,  36.0885, 36.8959, 37.7034, 38.5109, 39.3184, // from 20 dB
    40.1259, 40.9334, 41.7409, 42.5484, 43.3558, 44.1633, 44.9708, 45.7783, 46.5858, 47.3933, // from 30 dB
    48.2008,                                                                                  // from 40 dB
};

constexpr HmDsVariantRows kVariantRows[kHmDsRatioCount] = {
    // "4": curve, attack times (ms), release times (ms)
    {kCurve0,
     {0.136412, 0.273624, 0.514854, 0.908749, 1.50464, 2.33696, 3.40485, 4.65344, 5.96595, 7.17487, 8.09427},
     {16.8357, 26.0419, 39.5501, 58.9732, 86.3363, 124.098, 175.133, 242.662, 330.118, 440.928, 578.227}},
    // "6": curve, attack times (ms), release times (ms)
    {kCurve1,
     {0.0120996, 0.0351612, 0.093706, 0.229025, 0.513344, 1.05523, 1.98927, 3.43917, 5.45286, 7.92877,
      10.573},
     {13.3164, 24.3902, 42.7638, 71.7743, 115.317, 177.357, 261.116, 368.003, 496.479, 641.182, 792.671}},
    // "10": curve, attack times (ms), release times (ms)
    {kCurve2,
     {0.00449641, 0.0137775, 0.0382782, 0.09643, 0.220269, 0.456218, 0.856784, 1.45898, 2.25272, 3.15387,
      4.00368},
     {29.3382, 43.1047, 61.4352, 84.9397, 113.922, 148.219, 187.069, 229.034, 272.021, 313.404, 350.275}},
    // "Nuke": curve, attack times (ms), release times (ms)
    {kCurve3,
     {0.011432, 0.0317492, 0.0810982, 0.190527, 0.411688, 0.818177, 1.49552, 2.51424, 3.88764, 5.52883,
      7.23181},
     {25.1554, 36.5187, 52.4998, 74.7405, 105.369, 147.104, 203.373, 278.432, 377.487, 506.807, 673.813}},
    // "2": curve, attack times (ms), release times (ms)
    {kCurve4,
     {0.233408, 0.46053, 0.850392, 1.4696, 2.37684, 3.59766, 5.09634, 6.75642, 8.38289, 9.73397, 10.5781},
     {16.3059, 26.2565, 40.949, 61.8532, 90.4886, 128.215, 175.953, 233.866, 301.058, 375.359, 453.269}},
};

constexpr KnobTable11 kDriveTableDb = {-17.25, -13.8, -10.35, -6.9, -3.45, 0., 3.45, 6.9, 10.35, 13.8, 17.25};
constexpr double kSidechainHighpassHz = 53.8617;
constexpr double kSidechainHighpassQ = 0.791184;

constexpr HmDsHarmonicsConfig kHarmonics = {
    0.0278695,  // mSquareAmount
    0.0031378,  // mSquareAmountPerDb
    0.0800456,  // mAbsSquareAmount
    0.023196,   // mAbsSquareAmountPerDb
    73.9876,    // mLowpassHz
    0.480935,   // mDirectAmount
    0.944017,   // mPeakGainDb
    80.6657,    // mPeakHz
    0.00871112, // mPeakQ
    24758.8,    // mOutputLowpassHz
    35308.4,    // mOutputLowpassQ
    4.9,        // mReferenceDb
    0.374193,   // mCubeAmount
};

constexpr HmDsToggleConfig kToggles = {
    {
        1.8378,      // mDistortion.mGainDb
        298.144,     // mDistortion.mLowpassHz
        1.99952,     // mDistortion.mDirectAmount
        0.000387391, // mDistortion.mSquareAmount
        0.00391673,  // mDistortion.mAbsSquareAmount
        0.00218102,  // mDistortion.mCubeAmount
        0.0178695,   // mDistortion.mFourthAmount
    },
    {
        0.460627,   // mSaturation.mGainDb
        161.96,     // mSaturation.mLowpassHz
        1.56933,    // mSaturation.mDirectAmount
        0.00043843, // mSaturation.mSquareAmount
        0.0796413,  // mSaturation.mAbsSquareAmount
        0.0447892,  // mSaturation.mCubeAmount
        0.265856,   // mSaturation.mFourthAmount
    },
    -6.56804, // mWarmthGainDb
    4702.73,  // mWarmthHz
    0.420781, // mWarmthQ
    4.9,      // mReferenceDb
    1.5,      // mDistortionThreshold
    1.0,      // mSaturationThreshold
};

HmDsRatioVariant MakeVariant(const HmDsVariantRows& rows)
{
  HmDsRatioVariant v;
  v.mCurve = rows.curve;
  v.mAttack1Ms = rows.attackMs;
  v.mAttack2Ms = rows.attackMs;
  v.mFollowerWeight.fill(kFollowerWeight);
  v.mReleaseMs = rows.releaseMs;
  return v;
}
} // namespace

HmDsProfile MakeHmDsProfile()
{
  HmDsProfile profile;
  profile.mDriveTableDb = kDriveTableDb;
  profile.mSidechainHighpassHz = kSidechainHighpassHz;
  profile.mSidechainHighpassQ = kSidechainHighpassQ;
  for (int r = 0; r < kHmDsRatioCount; ++r)
    profile.mVariants[r] = MakeVariant(kVariantRows[r]);
  profile.mHarmonics = kHarmonics;
  profile.mToggles = kToggles;
  return profile;
}
} // namespace skelvane_reference
