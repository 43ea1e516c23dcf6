// JSON texts through the strict reader. A value that was read, written out again, reads back as the
// same value (numbers bit for bit, strings byte for byte, members in order).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "JsonValue.h"
#include "LocaleFreeNumbers.h"

using namespace hollowmere;

namespace
{
// Recurses through arrays and objects and writes members in their stored order, equal keys
// included, so that Same can compare by position.
std::string Write(const JsonValue& v)
{
  switch (v.kind)
  {
  case JsonKind::Null:
    return "null";
  case JsonKind::Bool:
    return v.boolean ? "true" : "false";
  case JsonKind::Number:
    // JSON has no word for infinity, so a literal that overflows again on reading stands for it
    // and keeps the sign.
    if (std::isinf(v.number)) // a literal beyond the double range read as an infinity
      return v.number > 0 ? "1e999" : "-1e999";
    return numbers::FormatShortest(v.number);
  case JsonKind::String:
    return QuoteJsonString(v.string);
  case JsonKind::Array:
  {
    std::string out = "[";
    for (size_t i = 0; i < v.items.size(); ++i)
      out += (i ? "," : "") + Write(v.items[i]);
    return out + "]";
  }
  case JsonKind::Object:
  {
    std::string out = "{";
    for (size_t i = 0; i < v.members.size(); ++i)
      out += (i ? "," : "") + QuoteJsonString(v.members[i].key) + ":" + Write(v.members[i].value);
    return out + "}";
  }
  }
  return "";
}

bool Same(const JsonValue& a, const JsonValue& b)
{
  // The kinds must match first, because only the field that belongs to the kind is compared below.
  if (a.kind != b.kind)
    return false;
  switch (a.kind)
  {
  case JsonKind::Null:
    return true;
  case JsonKind::Bool:
    return a.boolean == b.boolean;
  case JsonKind::Number:
    // Comparing the bytes tells 0.0 from -0.0, which == would call equal, so a lost sign is
    // caught.
    return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
  case JsonKind::String:
    return a.string == b.string;
  case JsonKind::Array:
    if (a.items.size() != b.items.size())
      return false;
    for (size_t i = 0; i < a.items.size(); ++i)
      if (!Same(a.items[i], b.items[i]))
        return false;
    return true;
  case JsonKind::Object:
    if (a.members.size() != b.members.size())
      return false;
    // Order counts: {"a":1,"b":2} and {"b":2,"a":1} are not the same. The equal sizes checked
    // above keep the index valid for both.
    for (size_t i = 0; i < a.members.size(); ++i)
      if (a.members[i].key != b.members[i].key || !Same(a.members[i].value, b.members[i].value))
        return false;
    return true;
  }
  return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto value = ParseJson(text);
  // A refused text ends the run quietly, since the round trip is promised only for accepted ones.
  if (!value)
    return 0;
  const std::string written = Write(*value);
  const auto again = ParseJson(written);
  // This check has to come before the next one: it aborts on an empty result, which must not be
  // dereferenced.
  fuzz::Check(again.has_value(), "a written value reads back");
  fuzz::Check(Same(*value, *again), "a written value reads back as the same value");
  return 0;
}
