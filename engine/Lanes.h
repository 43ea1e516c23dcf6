#pragma once
// Small vectors of doubles for the engine's block kernels: Lanes2 holds the two channels of one
// record, Lanes4 the two channels of two records side by side (or four envelope followers). The
// lanes compute exactly what the same scalar expressions compute, lane by lane, with the compiler's
// vector extension (one SSE2 or AVX instruction per operation, as the kernel path allows).
//
// The batch functions below evaluate log10, 10^x and expm1 for a whole vector with polynomials
// accurate to a few units in the last place (relative error below 1e-15 on the ranges the engine
// uses); arguments outside those ranges (not finite, or results that would be subnormal) fall back
// to the C library for that lane, so infinities and NaNs come out as the library gives them.

#include <cmath>
#include <cstdint>
#include <cstring>

// Every helper here is inlined into its caller, so that a kernel compiled for wider instructions
// never calls a copy compiled for narrower ones (or the reverse).
#define SKELVANE_LANES_INLINE [[gnu::always_inline]] inline

namespace skelvane
{
using Lanes2 = double __attribute__((vector_size(16)));
using Lanes4 = double __attribute__((vector_size(32)));

template <class V> constexpr int kLaneCount = sizeof(V) / sizeof(double);

// The integer vector of a double vector's size: comparisons give it (all bits set where true).
template <class V> using LaneBits = decltype(V{} < V{});

template <class V> SKELVANE_LANES_INLINE V Splat(double x)
{
  return V{} + x;
}

template <class V> SKELVANE_LANES_INLINE V Load(const double* p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V> SKELVANE_LANES_INLINE void Store(double* p, V v)
{
  std::memcpy(p, &v, sizeof v);
}

template <class To, class From> SKELVANE_LANES_INLINE To BitCast(From v)
{
  static_assert(sizeof(To) == sizeof(From));
  To t;
  std::memcpy(&t, &v, sizeof t);
  return t;
}

// Lane by lane where(m) ? a : b.
template <class V> SKELVANE_LANES_INLINE V Select(LaneBits<V> m, V a, V b)
{
  return m ? a : b;
}

// |x| exactly as std::fabs: the sign bit cleared.
template <class V> SKELVANE_LANES_INLINE V Abs(V x)
{
  return BitCast<V>(BitCast<LaneBits<V>>(x) & (LaneBits<V>{} + INT64_MAX));
}

template <class V> SKELVANE_LANES_INLINE bool Any(LaneBits<V> m)
{
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (m[i])
      return true;
  return false;
}

namespace lanes_detail
{
// ln 2 split so that k * kLn2Hi is exact for the exponents met here.
inline constexpr double kLn2Hi = 6.93147180369123816490e-01;
inline constexpr double kLn2Lo = 1.90821492927058770002e-10;
inline constexpr double kLog2E = 1.44269504088896338700e+00;
inline constexpr double kInvLn10 = 4.34294481903251827651e-01;
inline constexpr double kLn10 = 2.30258509299404568402e+00;
inline constexpr double kRoundMagic = 6755399441055744.; // 1.5 * 2^52

// exp(r) for |r| <= ln2 / 2: its Taylor series to the 13th power (truncation below 1e-17).
template <class V> SKELVANE_LANES_INLINE V ExpReduced(V r)
{
  V p = Splat<V>(1. / 6227020800.);
  for (double c : {1. / 479001600., 1. / 39916800., 1. / 3628800., 1. / 362880., 1. / 40320., 1. / 5040.,
                   1. / 720., 1. / 120., 1. / 24., 1. / 6., 1. / 2., 1., 1.})
    p = p * r + c;
  return p;
}

// exp(x) for |x| up to 700: x = k ln2 + r, exp(x) = 2^k exp(r).
template <class V> SKELVANE_LANES_INLINE V ExpInRange(V x)
{
  using Bits = LaneBits<V>;
  const V shifted = x * kLog2E + kRoundMagic;
  const V k = shifted - kRoundMagic;
  const V r = (x - k * kLn2Hi) - k * kLn2Lo;
  const Bits twoToK = (BitCast<Bits>(shifted) + 1023) << 52;
  return ExpReduced(r) * BitCast<V>(twoToK);
}

// expm1(x) for |x| <= 0.5: its Taylor series to the 16th power.
template <class V> SKELVANE_LANES_INLINE V Expm1Small(V x)
{
  V p = Splat<V>(1. / 20922789888000.);
  for (double c : {1. / 1307674368000., 1. / 87178291200., 1. / 6227020800., 1. / 479001600., 1. / 39916800.,
                   1. / 3628800., 1. / 362880., 1. / 40320., 1. / 5040., 1. / 720., 1. / 120., 1. / 24.,
                   1. / 6., 1. / 2., 1.})
    p = p * x + c;
  return p * x;
}
} // namespace lanes_detail

// log10(x) for every lane; exact to a few ulp for positive normal x.
template <class V> SKELVANE_LANES_INLINE V Log10(V x)
{
  using namespace lanes_detail;
  using Bits = LaneBits<V>;
  const Bits bits = BitCast<Bits>(x);
  const Bits mantissa = (bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL;
  V m = BitCast<V>(mantissa); // 1 <= m < 2
  V e = BitCast<V>(((bits >> 52) & 0x7ffLL) | 0x4330000000000000LL) - (4503599627370496. + 1023.);
  const Bits high = m > 1.4142135623730951;
  m = Select<V>(high, m * 0.5, m);
  e = Select<V>(high, e + 1., e);
  // log(1 + f) = 2 atanh(s), s = f / (2 + f), as its series in s^2 (|s| <= 0.1716: 9 terms suffice).
  const V f = m - 1.;
  const V s = f / (2. + f);
  const V z = s * s;
  V r = Splat<V>(2. / 19.);
  for (double c : {2. / 17., 2. / 15., 2. / 13., 2. / 11., 2. / 9., 2. / 7., 2. / 5., 2. / 3.})
    r = r * z + c;
  r = r * z;
  const V halfSquare = 0.5 * f * f;
  const V ln = e * kLn2Hi - ((halfSquare - (s * (halfSquare + r) + e * kLn2Lo)) - f);
  V result = ln * kInvLn10;
  const Bits usable = (x >= 2.2250738585072014e-308) & (x < 1.7976931348623157e308);
  if (!Any<V>(~usable))
    return result;
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (!usable[i])
      result[i] = std::log10(x[i]);
  return result;
}

// 10^x for every lane; within 1e-15 relative for -300 <= x <= 300.
template <class V> SKELVANE_LANES_INLINE V Pow10(V x)
{
  using namespace lanes_detail;
  V result = ExpInRange(x * kLn10);
  const LaneBits<V> usable = (x >= -300.) & (x <= 300.);
  if (!Any<V>(~usable))
    return result;
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (!usable[i])
      result[i] = std::pow(10., x[i]);
  return result;
}

// expm1(x) for every lane; within 1e-15 relative up to x = 700 (from -40 down it is -1).
template <class V> SKELVANE_LANES_INLINE V Expm1(V x)
{
  using namespace lanes_detail;
  using Bits = LaneBits<V>;
  const Bits small = Abs(x) <= 0.5;
  V result = Expm1Small(Select<V>(small, x, V{}));
  if (!Any<V>(~small))
    return result;
  const Bits inRange = (x >= -40.) & (x <= 700.);
  const V large = Select<V>(x < -40., Splat<V>(-1.), ExpInRange(Select<V>(inRange, x, V{})) - 1.);
  result = Select<V>(small, result, large);
  const Bits usable = small | ((x >= -1.7976931348623157e308) & (x <= 700.));
  if (!Any<V>(~usable))
    return result;
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (!usable[i])
      result[i] = std::expm1(x[i]);
  return result;
}
} // namespace skelvane
