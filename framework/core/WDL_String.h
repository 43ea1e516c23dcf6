/*
 * Owns its text in a std::string and takes C strings in, treating a null pointer as empty text.
 */
#pragma once
// A small owned UTF-8 text with the framework's string operations.
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* text) : mText(text ? text : "") {}

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  // A negative maxLen means no limit; otherwise the text is cut to maxLen bytes, so Set("abcdef",
  // 4) keeps "abcd".
  void Set(const char* text, int maxLen = -1)
  {
    mText.assign(text ? text : "");
    if (maxLen >= 0 && static_cast<int>(mText.size()) > maxLen)
      mText.resize(static_cast<size_t>(maxLen));
  }
  void Append(const char* text) { mText.append(text ? text : ""); }
  // printf-style formatting into at most maxLen characters.
  void SetFormatted(int maxLen, const char* format, ...) __attribute__((format(printf, 3, 4)))
  {
    std::string buffer(static_cast<size_t>(maxLen > 0 ? maxLen : 0) + 1, '\0');
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, so a cut result has to be capped:
    // with maxLen 4 and "123456" it returns 6 and 4 are kept. A formatting error leaves the text
    // empty.
    buffer.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), buffer.size() - 1));
    mText = std::move(buffer);
  }
  bool operator==(const WDL_String& other) const { return mText == other.mText; }

private:
  std::string mText;
};
