#pragma once
// Small vectors of doubles for the engine's block kernels: Lanes2 holds the two channels of one
// record, Lanes4 the two channels of two records side by side (or four envelope followers). The
// lanes compute what the same scalar expressions compute, lane by lane, with the compiler's vector
// extension (one SSE2 or AVX instruction per operation, as the kernel path allows; on the AVX2 path
// the compiler fuses multiplies with adds, which changes the last bits). Without AVX, Lanes4 is a
// pair of Lanes2 (LanePair): the compiler would otherwise split a four-lane vector into scalar code
// and keep it on the stack.
//
// The batch functions below evaluate log10, 10^x and expm1 for a whole vector with polynomials
// accurate to a few units in the last place (relative error below 1e-15 on the ranges the engine
// uses); arguments outside those ranges (not finite, or results that would be subnormal) fall back
// to the C library for that lane, so infinities and NaNs come out as the library gives them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

// Every helper here is inlined into its caller. A file whose kernels are compiled for wider
// instructions includes this header inside its target region with its own SKELVANE_LANES_NAMESPACE,
// so that its helpers are compiled for the same instructions and never share a symbol with the
// baseline ones.
#define SKELVANE_LANES_H
#define SKELVANE_LANES_INLINE [[gnu::always_inline]] inline
#ifndef SKELVANE_LANES_NAMESPACE
#define SKELVANE_LANES_NAMESPACE lanes
#endif

namespace skelvane
{
inline namespace SKELVANE_LANES_NAMESPACE
{
using Lanes2 = double __attribute__((vector_size(16)));

// Four lanes as two halves of two, with the operators of the vector extension applied half by half.
// H is Lanes2 or its mask type.
template <class H> struct LanePair
{
  using Element = std::remove_cvref_t<decltype(std::declval<H>()[0])>;
  H lo{}, hi{};

  LanePair() = default;
  LanePair(H low, H high) : lo(low), hi(high) {}
  LanePair(Element a, Element b, Element c, Element d) : lo{a, b}, hi{c, d} {}
  Element operator[](int i) const { return i < 2 ? lo[i] : hi[i - 2]; }
  // Vector types alias their elements, so a lane may be written through the element type.
  Element& operator[](int i) { return reinterpret_cast<Element*>(this)[i]; }
};

template <class T> inline constexpr bool kIsLanePair = false;
template <class H> inline constexpr bool kIsLanePair<LanePair<H>> = true;

template <class H> SKELVANE_LANES_INLINE LanePair<H> MakePair(H low, H high)
{
  return {low, high};
}

#define SKELVANE_LANE_PAIR_OPERATOR(op)                                                                  \
  template <class H> SKELVANE_LANES_INLINE auto operator op(LanePair<H> a, LanePair<H> b)               \
  {                                                                                                      \
    return MakePair(a.lo op b.lo, a.hi op b.hi);                                                         \
  }                                                                                                      \
  template <class H, class S>                                                                            \
    requires std::is_arithmetic_v<S>                                                                     \
  SKELVANE_LANES_INLINE auto operator op(LanePair<H> a, S s)                                             \
  {                                                                                                      \
    return MakePair(a.lo op s, a.hi op s);                                                               \
  }                                                                                                      \
  template <class H, class S>                                                                            \
    requires std::is_arithmetic_v<S>                                                                     \
  SKELVANE_LANES_INLINE auto operator op(S s, LanePair<H> a)                                             \
  {                                                                                                      \
    return MakePair(s op a.lo, s op a.hi);                                                               \
  }
SKELVANE_LANE_PAIR_OPERATOR(+)
SKELVANE_LANE_PAIR_OPERATOR(-)
SKELVANE_LANE_PAIR_OPERATOR(*)
SKELVANE_LANE_PAIR_OPERATOR(/)
SKELVANE_LANE_PAIR_OPERATOR(&)
SKELVANE_LANE_PAIR_OPERATOR(|)
SKELVANE_LANE_PAIR_OPERATOR(<<)
SKELVANE_LANE_PAIR_OPERATOR(>>)
SKELVANE_LANE_PAIR_OPERATOR(<)
SKELVANE_LANE_PAIR_OPERATOR(>)
SKELVANE_LANE_PAIR_OPERATOR(<=)
SKELVANE_LANE_PAIR_OPERATOR(>=)
SKELVANE_LANE_PAIR_OPERATOR(==)
SKELVANE_LANE_PAIR_OPERATOR(!=)
#undef SKELVANE_LANE_PAIR_OPERATOR

template <class H> SKELVANE_LANES_INLINE LanePair<H> operator-(LanePair<H> a)
{
  return {-a.lo, -a.hi};
}
template <class H> SKELVANE_LANES_INLINE LanePair<H> operator~(LanePair<H> a)
{
  return {~a.lo, ~a.hi};
}
template <class H, class B> SKELVANE_LANES_INLINE LanePair<H>& operator+=(LanePair<H>& a, B b)
{
  return a = a + b;
}
template <class H, class B> SKELVANE_LANES_INLINE LanePair<H>& operator-=(LanePair<H>& a, B b)
{
  return a = a - b;
}
template <class H, class B> SKELVANE_LANES_INLINE LanePair<H>& operator*=(LanePair<H>& a, B b)
{
  return a = a * b;
}
template <class H, class B> SKELVANE_LANES_INLINE LanePair<H>& operator&=(LanePair<H>& a, B b)
{
  return a = a & b;
}

// The files compiled for AVX define SKELVANE_LANES_AVX before they include this header.
#ifdef SKELVANE_LANES_AVX
using Lanes4 = double __attribute__((vector_size(32)));
#else
using Lanes4 = LanePair<Lanes2>;
#endif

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
  std::memcpy(static_cast<void*>(&v), p, sizeof v); // a LanePair is trivially copyable
  return v;
}

template <class V> SKELVANE_LANES_INLINE void Store(double* p, V v)
{
  std::memcpy(p, &v, sizeof v);
}

template <class To, class From> SKELVANE_LANES_INLINE To BitCast(From v)
{
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, v);
}

// Lane by lane where(m) ? a : b, for masks that comparisons give (all bits set or none). With AVX one
// blend instruction (it reads the sign bits); on SSE2 bit operations, which it has for 64-bit lanes
// (its integer compares stop at 32 bits).
template <class V> SKELVANE_LANES_INLINE V Select(LaneBits<V> m, V a, V b)
{
#ifdef SKELVANE_LANES_AVX
  if constexpr (kLaneCount<V> == 4)
    return __builtin_ia32_blendvpd256(b, a, BitCast<V>(m));
  else
    return __builtin_ia32_blendvpd(b, a, BitCast<V>(m));
#else
  return BitCast<V>((m & BitCast<LaneBits<V>>(a)) | (~m & BitCast<LaneBits<V>>(b)));
#endif
}

// |x| exactly as std::fabs: the sign bit cleared.
template <class V> SKELVANE_LANES_INLINE V Abs(V x)
{
  return BitCast<V>(BitCast<LaneBits<V>>(x) & (LaneBits<V>{} + INT64_MAX));
}

// Lanes 0 and 1, and lanes 2 and 3, of a four-lane vector or mask.
template <class W> SKELVANE_LANES_INLINE auto LowHalf(W v)
{
  if constexpr (kIsLanePair<W>)
    return v.lo;
  else
    return __builtin_shufflevector(v, v, 0, 1);
}
template <class W> SKELVANE_LANES_INLINE auto HighHalf(W v)
{
  if constexpr (kIsLanePair<W>)
    return v.hi;
  else
    return __builtin_shufflevector(v, v, 2, 3);
}

// Lanes 0 and 2, and lanes 1 and 3, of a four-lane vector.
SKELVANE_LANES_INLINE Lanes2 EvenLanes(Lanes4 v)
{
  return __builtin_shufflevector(LowHalf(v), HighHalf(v), 0, 2);
}
SKELVANE_LANES_INLINE Lanes2 OddLanes(Lanes4 v)
{
  return __builtin_shufflevector(LowHalf(v), HighHalf(v), 1, 3);
}

// Whether any lane of a mask is set (the sign bits gathered with movmskpd).
template <class V> SKELVANE_LANES_INLINE bool Any(LaneBits<V> m)
{
  if constexpr (kLaneCount<V> == 2)
    return __builtin_ia32_movmskpd(BitCast<Lanes2>(m)) != 0;
#ifdef SKELVANE_LANES_AVX
  else
    return __builtin_ia32_movmskpd256(BitCast<Lanes4>(m)) != 0;
#else
  else
    return __builtin_ia32_movmskpd(BitCast<Lanes2>(LowHalf(m) | HighHalf(m))) != 0;
#endif
}

// a * b + c, in one step (rounded once) on the AVX2 path, whose processors have FMA; on the baseline
// path a product and a sum. For recursions whose state is c: the product of the other two need not
// wait for it.
template <class V> SKELVANE_LANES_INLINE V MulAdd(V a, V b, V c)
{
#ifdef SKELVANE_LANES_AVX
  if constexpr (kLaneCount<V> == 4)
    return __builtin_ia32_vfmaddpd256(a, b, c);
  else
    return __builtin_ia32_vfmaddpd(a, b, c);
#else
  return a * b + c;
#endif
}

// The product a * b, kept apart from the sum it feeds (on the AVX2 path the compiler would otherwise fuse
// them), so that in a recursion the sum waits only for its other term.
template <class V> SKELVANE_LANES_INLINE V Product(V a, V b)
{
  V p = a * b;
#ifdef SKELVANE_LANES_AVX
  asm("" : "+x"(p));
#endif
  return p;
}

// The larger of a and b lane by lane, a > b ? a : b (b where either is not a number), as maxpd gives it.
template <class V> SKELVANE_LANES_INLINE V Max(V a, V b)
{
  if constexpr (kIsLanePair<V>)
    return {Max(a.lo, b.lo), Max(a.hi, b.hi)};
#ifdef SKELVANE_LANES_AVX
  else if constexpr (kLaneCount<V> == 4)
    return __builtin_ia32_maxpd256(a, b);
#endif
  else
    return __builtin_ia32_maxpd(a, b);
}

// x rounded to the nearest integer, ties to even, for |x| < 2^51.
template <class V> SKELVANE_LANES_INLINE V RoundToNearest(V x)
{
#ifdef SKELVANE_LANES_AVX
  if constexpr (kLaneCount<V> == 4)
    return __builtin_ia32_roundpd256(x, 0x8); // to nearest, no inexact exception
  else
    return __builtin_ia32_roundpd(x, 0x8);
#else
  constexpr double kRoundMagic = 6755399441055744.; // 1.5 * 2^52: adding it drops the fraction
  return (x + kRoundMagic) - kRoundMagic;
#endif
}

namespace lanes_detail
{
// ln 2 split so that k * kLn2Hi is exact for the exponents met here.
inline constexpr double kLn2Hi = 6.93147180369123816490e-01;
inline constexpr double kLn2Lo = 1.90821492927058770002e-10;
inline constexpr double kLn2 = 6.93147180559945309417e-01;
inline constexpr double kLog2E = 1.44269504088896338700e+00;
inline constexpr double kInvLn10 = 4.34294481903251827651e-01;
inline constexpr double kLn10 = 2.30258509299404568402e+00;
inline constexpr double kLog2Of10 = 3.32192809488736234787e+00;
// log10(2) split so that k * kLog10Of2Hi is exact.
inline constexpr double kLog10Of2Hi = 3.01029995663611771306e-01;
inline constexpr double kLog10Of2Lo = 3.69423907715893078616e-13;
inline constexpr double kRoundMagic = 6755399441055744.; // 1.5 * 2^52

// exp(r) for |r| <= ln2 / 2: its Taylor series to the 13th power (truncation below 1e-17), in
// Estrin's scheme.
template <class V> SKELVANE_LANES_INLINE V ExpReduced(V r)
{
  const V r2 = r * r;
  const V r4 = r2 * r2;
  const V r8 = r4 * r4;
  const V p03 = (1. + r) + r2 * (1. / 2. + r * (1. / 6.));
  const V p47 = (1. / 24. + r * (1. / 120.)) + r2 * (1. / 720. + r * (1. / 5040.));
  const V p811 = (1. / 40320. + r * (1. / 362880.)) + r2 * (1. / 3628800. + r * (1. / 39916800.));
  const V p1213 = 1. / 479001600. + r * (1. / 6227020800.);
  return (p03 + r4 * p47) + r8 * (p811 + r4 * p1213);
}

// expm1(x) for |x| <= 0.5 as x * q(x), q the Taylor series of expm1(x) / x up to the power that the
// largest |x| of the lanes needs (the truncation stays below 1e-17 relative), evaluated in Estrin's
// scheme to keep the dependency chain short.
template <class V> SKELVANE_LANES_INLINE V Expm1Small(V x, int tier)
{
  constexpr double c2 = 1. / 6., c3 = 1. / 24., c4 = 1. / 120., c5 = 1. / 720., c6 = 1. / 5040.;
  constexpr double c7 = 1. / 40320., c8 = 1. / 362880.;
  const V x2 = x * x;
  const V x4 = x2 * x2;
  const V p01 = 1. + 0.5 * x;
  const V p23 = c2 + c3 * x;
  if (tier == 0) // x^5 / 720 < 2e-18
    return x * (p01 + x2 * p23 + x4 * c4);
  const V p45 = c4 + c5 * x;
  const V p67 = c6 + c7 * x;
  const V p03 = p01 + x2 * p23;
  const V p47 = p45 + x2 * p67;
  if (tier == 1) // x^9 / 11! < 6e-19
    return x * (p03 + x4 * (p47 + x4 * c8));
  constexpr double c9 = 1. / 3628800., c10 = 1. / 39916800., c11 = 1. / 479001600.;
  constexpr double c12 = 1. / 6227020800., c13 = 1. / 87178291200., c14 = 1. / 1307674368000.;
  const V x8 = x4 * x4;
  const V p811 = (c8 + c9 * x) + x2 * (c10 + c11 * x);
  const V p1214 = (c12 + c13 * x) + x2 * c14;
  return x * ((p03 + x4 * p47) + x8 * (p811 + x4 * p1214)); // x^15 / 16! < 2e-18 at 0.5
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

// 10^x for every lane; within 1e-15 relative for -300 <= x <= 300. The reduction runs in base 10,
// x = k log10(2) + t, so that only the small remainder t is multiplied by ln 10.
template <class V> SKELVANE_LANES_INLINE V Pow10(V x)
{
  using namespace lanes_detail;
  using Bits = LaneBits<V>;
  const V shifted = x * kLog2Of10 + kRoundMagic;
  const V k = shifted - kRoundMagic;
  const V t = (x - k * kLog10Of2Hi) - k * kLog10Of2Lo;
  const Bits twoToK = (BitCast<Bits>(shifted) + 1023) << 52;
  V result = ExpReduced(t * kLn10) * BitCast<V>(twoToK);
  const Bits usable = (x >= -300.) & (x <= 300.);
  if (!Any<V>(~usable))
    return result;
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (!usable[i])
      result[i] = std::pow(10., x[i]);
  return result;
}

// expm1(x) for every lane; within 1e-15 relative up to x = 700 (from -40 down it is -1). Small
// arguments take the series alone; larger ones are reduced, x = k ln2 + r, and
// expm1(x) = 2^k expm1(r) + (2^k - 1), both terms exact but for the series' last bits.
template <class V> SKELVANE_LANES_INLINE V Expm1(V x)
{
  using namespace lanes_detail;
  using Bits = LaneBits<V>;
  const V magnitude = Abs(x);
  if (!Any<V>(magnitude > 0x1p-10))
    return Expm1Small(x, 0);
  if (!Any<V>(magnitude > 0x1p-4))
    return Expm1Small(x, 1);
  const V clamped = Select<V>(x < -50., Splat<V>(-50.), x);
  const V shifted = clamped * kLog2E + kRoundMagic;
  const V k = shifted - kRoundMagic;
  const V r = (clamped - k * kLn2Hi) - k * kLn2Lo;
  const V twoToK = BitCast<V>((BitCast<Bits>(shifted) + 1023) << 52);
  V result = twoToK * Expm1Small(r, 2) + (twoToK - 1.);
  const Bits usable = (x >= -1.7976931348623157e308) & (x <= 700.);
  if (!Any<V>(~usable))
    return result;
  for (int i = 0; i < kLaneCount<V>; ++i)
    if (!usable[i])
      result[i] = std::expm1(x[i]);
  return result;
}

namespace lanes_detail
{
// base + (scale 2^k) (expm1(r) + 1 - 2^-k), that is base + scale * expm1(k ln2 + r), for integer k in
// [-72, 1000] and |r| <= 0.375: expm1(r) by its Taylor series to the 12th power (r^13 / 13! < 5e-16 r
// at |r| = ln2 / 2, below 3e-15 r at 0.375) with 1 - 2^-k in its lowest term, in Estrin's scheme in
// fused steps, so that the sum waits for r, r^2, r^4, r^8 and two fused steps.
template <class V> SKELVANE_LANES_INLINE V AddScaledExpm1Reduced(V base, V scale, V k, V r)
{
  using Bits = LaneBits<V>;
  constexpr double f3 = 1. / 6., f4 = 1. / 24., f5 = 1. / 120., f6 = 1. / 720., f7 = 1. / 5040.;
  constexpr double f8 = 1. / 40320., f9 = 1. / 362880., f10 = 1. / 3628800., f11 = 1. / 39916800.;
  constexpr double f12 = 1. / 479001600.;
  const Bits kBits = BitCast<Bits>(k + kRoundMagic);
  const V twoToK = BitCast<V>((kBits + 1023) << 52);
  const V oneLessTwoToMinusK = 1. - BitCast<V>((1023 - kBits) << 52);
  const V r2 = r * r;
  const V r4 = r2 * r2;
  const V p03 = MulAdd(r2, MulAdd(r, Splat<V>(f3), Splat<V>(0.5)), r + oneLessTwoToMinusK);
  const V p47 = MulAdd(r2, MulAdd(r, Splat<V>(f7), Splat<V>(f6)), MulAdd(r, Splat<V>(f5), Splat<V>(f4)));
  const V p812 =
      MulAdd(r4, Splat<V>(f12),
             MulAdd(r2, MulAdd(r, Splat<V>(f11), Splat<V>(f10)), MulAdd(r, Splat<V>(f9), Splat<V>(f8))));
  const V sum = MulAdd(r4 * r4, p812, MulAdd(r4, p47, p03)); // expm1(r) + 1 - 2^-k
  return MulAdd(scale * twoToK, sum, base);
}
} // namespace lanes_detail

// base + scale * expm1(x) for x <= 0 (the release step of an envelope follower), with the sum rounded
// once, at the magnitude of base, so that a long run of small steps does not drift; scale * expm1(x)
// is within 1e-14 relative of the exact value (from -50 down expm1(x) is -1). xOverLn2 is x / ln 2,
// which the caller forms beside x, so that the reduction below need not wait for x. Small arguments
// take the series of expm1(x) / x up to the power the largest |x| of the lanes needs, with scale * x
// folded in; larger ones are reduced, x = k ln2 + r, and
// base + scale * expm1(x) = base + (scale 2^k) (expm1(r) + 1 - 2^-k).
template <class V> SKELVANE_LANES_INLINE V AddScaledExpm1(V base, V scale, V x, V xOverLn2)
{
  using namespace lanes_detail;
  constexpr double c2 = 1. / 6., c3 = 1. / 24., c4 = 1. / 120., c5 = 1. / 720., c6 = 1. / 5040.;
  constexpr double c7 = 1. / 40320.;
  if (!Any<V>(x < -0x1p-10)) // x^4 / 120 < 8e-15
  {
    const V p03 = (1. + 0.5 * x) + (x * x) * (c2 + c3 * x);
    return MulAdd(scale * x, p03, base);
  }
  if (!Any<V>(x < -0x1p-4)) // x^8 / 9! < 7e-16
  {
    const V x2 = x * x;
    const V p03 = (1. + 0.5 * x) + x2 * (c2 + c3 * x);
    const V p47 = (c4 + c5 * x) + x2 * (c6 + c7 * x);
    return MulAdd(scale * x, p03 + (x2 * x2) * p47, base);
  }
  const V k = RoundToNearest(Max(xOverLn2, Splat<V>(-72.)));
  const V r = MulAdd(k, Splat<V>(-kLn2), Max(x, Splat<V>(-50.))); // |r| <= ln2 / 2 (k ln2 off by under 2e-15)
  return AddScaledExpm1Reduced(base, scale, k, r);
}

// AddScaledExpm1 for a follower whose reduction x = k ln2 + r takes a k guessed ahead (rounded from
// the previous frame's argument), so that r = x - k ln2 is formed by the caller in one fused step from
// base, beside x, and the reduction does not wait for x. Where the guess leaves |r| above 0.375, or x
// below -50, in any lane, the step is AddScaledExpm1's own.
template <class V> SKELVANE_LANES_INLINE V AddScaledExpm1Guessed(V base, V scale, V x, V xOverLn2, V k, V r)
{
  if (!Any<V>(x < -0x1p-4) || Any<V>(~(Abs(r) <= 0.375) | (x < -50.)))
    return AddScaledExpm1(base, scale, x, xOverLn2);
  return lanes_detail::AddScaledExpm1Reduced(base, scale, k, r);
}
} // namespace SKELVANE_LANES_NAMESPACE
} // namespace skelvane
