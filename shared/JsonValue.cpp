/*
 * Parses JSON text into a tree of JsonValue by recursive descent, and quotes byte strings as JSON
 * literals. ParseJson sets up a JsonReader whose methods share the cursor pos: each starts at its
 * construct and, on success, leaves pos just behind it. ParseValue picks the method by the first
 * character, and ParseArray and ParseObject call it again for their contents. A false goes
 * straight up without restoring pos or the output, and ParseJson drops the partial tree. The
 * reader only points at the text, which must outlive it.
 */
#include "JsonValue.h"

#include "LocaleFreeNumbers.h"

namespace hollowmere
{
namespace
{
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The lead byte tells the length and each further byte carries six bits: 0xE9 becomes C3 A9, and
// 0x20AC becomes E2 82 AC. Surrogates must be combined before the call.
void AppendUtf8(std::string& out, unsigned code)
{
  if (code < 0x80)
    out += char(code);
  else if (code < 0x800)
  {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  }
  else if (code <= 0xFFFF)
  {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
  else
  {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}
} // namespace

const JsonValue* JsonValue::FindMember(const std::string& key) const
{
  if (kind != JsonKind::Object)
    return nullptr;
  // The first of several equal keys wins. The returned pointer leads into this value and lasts
  // only while members is unchanged.
  for (const JsonMember& member : members)
    if (member.key == key)
      return &member.value;
  return nullptr;
}

void JsonReader::SkipWhitespace()
{
  while (!AtEnd())
  {
    const char c = (*text)[pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      return;
    ++pos;
  }
}

bool JsonReader::ParseValue(JsonValue& out, int depth)
{
  // depth counts the enclosing arrays and objects, 0 at the top. The limit keeps deeply nested
  // text from exhausting the call stack.
  if (depth > kMaxDepth)
    return false;
  SkipWhitespace();
  if (AtEnd())
    return false;
  switch ((*text)[pos])
  {
  case '"':
    out.kind = JsonKind::String;
    return ParseString(out.string);
  case '[':
    return ParseArray(out, depth);
  case '{':
    return ParseObject(out, depth);
  case 't':
  case 'f':
  case 'n':
    return ParseWord(out);
  default:
    // Anything unrecognised lands here as well and fails for want of a digit.
    return ParseNumber(out);
  }
}

bool JsonReader::ParseArray(JsonValue& out, int depth)
{
  out.kind = JsonKind::Array;
  ++pos;
  SkipWhitespace();
  // The empty array is settled before the loop, so inside it a value must follow each comma:
  // "[1,]" fails at the bracket.
  if (!AtEnd() && (*text)[pos] == ']')
  {
    ++pos;
    return true;
  }
  for (;;)
  {
    JsonValue item;
    if (!ParseValue(item, depth + 1))
      return false;
    out.items.push_back(std::move(item));
    SkipWhitespace();
    if (AtEnd())
      return false;
    const char c = (*text)[pos++];
    if (c == ']')
      return true;
    if (c != ',')
      return false;
  }
}

bool JsonReader::ParseObject(JsonValue& out, int depth)
{
  out.kind = JsonKind::Object;
  ++pos;
  SkipWhitespace();
  if (!AtEnd() && (*text)[pos] == '}')
  {
    ++pos;
    return true;
  }
  for (;;)
  {
    JsonMember member;
    SkipWhitespace();
    // Only a quoted key is accepted, which also rejects "{\"a\":1,}" at the closing brace.
    if (!ParseString(member.key))
      return false;
    SkipWhitespace();
    if (AtEnd() || (*text)[pos++] != ':')
      return false;
    if (!ParseValue(member.value, depth + 1))
      return false;
    // Repeated keys are all kept, in text order.
    out.members.push_back(std::move(member));
    SkipWhitespace();
    if (AtEnd())
      return false;
    const char c = (*text)[pos++];
    if (c == '}')
      return true;
    if (c != ',')
      return false;
  }
}

bool JsonReader::ParseWord(JsonValue& out)
{
  static constexpr struct
  {
    const char* word;
    JsonKind kind;
    bool value;
  } kWords[] = {{"true", JsonKind::Bool, true}, {"false", JsonKind::Bool, false}, {"null", JsonKind::Null, false}};
  for (const auto& entry : kWords)
  {
    if ((*text)[pos] != entry.word[0])
      continue;
    // What follows the word is not looked at: "nullx" passes here as null and fails when the
    // caller finds the "x".
    for (const char* w = entry.word; *w; ++w, ++pos)
      if (AtEnd() || (*text)[pos] != *w)
        return false;
    out.kind = entry.kind;
    out.boolean = entry.value;
    return true;
  }
  return false;
}

bool JsonReader::ParseNumber(JsonValue& out)
{
  const size_t start = pos;
  auto digitHere = [this] { return !AtEnd() && IsDigit((*text)[pos]); };
  auto skipDigits = [&] {
    while (digitHere())
      ++pos;
  };
  if (!AtEnd() && (*text)[pos] == '-')
    ++pos;
  if (!digitHere())
    return false;
  // A leading zero stands alone. In "01" the number ends after the 0, and the leftover 1 makes the
  // caller fail.
  if ((*text)[pos] == '0')
    ++pos;
  else
    skipDigits();
  if (!AtEnd() && (*text)[pos] == '.')
  {
    ++pos;
    if (!digitHere())
      return false;
    skipDigits();
  }
  if (!AtEnd() && ((*text)[pos] == 'e' || (*text)[pos] == 'E'))
  {
    ++pos;
    if (!AtEnd() && ((*text)[pos] == '+' || (*text)[pos] == '-'))
      ++pos;
    if (!digitHere())
      return false;
    skipDigits();
  }
  // The grammar above is stricter than the number reader's, so the reader takes the whole span.
  const auto number = numbers::ParseDecimalPrefix(std::string_view(*text).substr(start, pos - start));
  // A number that the reader refuses, or takes only in part, fails the whole text.
  if (!number || number->length != pos - start)
    return false;
  out.kind = JsonKind::Number;
  out.number = number->value;
  return true;
}

bool JsonReader::ParseHex4(unsigned& unit)
{
  // pos never exceeds the size, so the subtraction cannot wrap.
  if (text->size() - pos < 4)
    return false;
  unit = 0;
  for (int i = 0; i < 4; ++i)
  {
    const int digit = HexValue((*text)[pos++]);
    if (digit < 0)
      return false;
    unit = unit << 4 | unsigned(digit);
  }
  return true;
}

// pos stands after the backslash.
bool JsonReader::ParseEscape(std::string& out)
{
  if (AtEnd())
    return false;
  const char c = (*text)[pos++];
  switch (c)
  {
  case '"':
  case '/':
  case '\\':
    out += c;
    return true;
  case 'b':
    out += '\b';
    return true;
  case 'f':
    out += '\f';
    return true;
  case 'n':
    out += '\n';
    return true;
  case 'r':
    out += '\r';
    return true;
  case 't':
    out += '\t';
    return true;
  case 'u':
    break;
  default:
    return false;
  }
  unsigned unit = 0;
  // A low surrogate may only come second, so one standing first is an error.
  if (!ParseHex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF))
    return false;
  if (unit >= 0xD800 && unit <= 0xDBFF)
  {
    unsigned low = 0;
    if (text->size() - pos < 2 || (*text)[pos] != '\\' || (*text)[pos + 1] != 'u')
      return false;
    pos += 2;
    if (!ParseHex4(low) || low < 0xDC00 || low > 0xDFFF)
      return false;
    // Each surrogate carries ten bits: d83d and de00 give 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(out, unit);
  return true;
}

bool JsonReader::ParseString(std::string& out)
{
  if (AtEnd() || (*text)[pos] != '"')
    return false;
  ++pos;
  while (!AtEnd())
  {
    const char c = (*text)[pos++];
    if (c == '"')
      return true;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be rejected
    // as control characters. They are copied without a UTF-8 check.
    if (static_cast<unsigned char>(c) < 0x20)
      return false;
    if (c == '\\')
    {
      if (!ParseEscape(out))
        return false;
    }
    else
      out += c;
  }
  return false;
}

std::optional<JsonValue> ParseJson(const std::string& text)
{
  JsonReader reader;
  reader.text = &text;
  JsonValue value;
  if (!reader.ParseValue(value, 0))
    return std::nullopt;
  reader.SkipWhitespace();
  // Only whitespace may follow the value, so "1 2" is refused.
  if (reader.pos != text.size())
    return std::nullopt;
  return value;
}

std::string QuoteJsonString(const std::string& bytes)
{
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (const char c : bytes)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\')
    {
      out += '\\';
      out += c;
    }
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (byte < 0x20)
    {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
    else
      out += c;
  }
  out += '"';
  return out;
}
} // namespace hollowmere
