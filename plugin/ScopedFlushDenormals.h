#pragma once
// Sets flush-to-zero and denormals-are-zero for the current thread and puts the previous control
// word back when the scope ends.
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace skelvane
{
class ScopedFlushDenormals
{
public:
#if defined(__SSE__)
  ScopedFlushDenormals() : mSaved(_mm_getcsr())
  {
    _mm_setcsr(mSaved | 0x8040u);
  }
  ~ScopedFlushDenormals()
  {
    _mm_setcsr(mSaved);
  }
#endif
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if defined(__SSE__)
  unsigned int mSaved;
#endif
};
} // namespace skelvane
