#pragma once
// Sets flush-to-zero and denormals-are-zero (MXCSR bits 0x8040) for a scope, as the plug-in core
// does around every block.

#include <xmmintrin.h>

namespace skelvane::test
{
class ScopedFlushDenormals
{
public:
  ScopedFlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040u); }
  ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
  unsigned mSaved;
};
} // namespace skelvane::test
