#pragma once
// The maker's small JSON library: a value type, a strict reader and a string writer.
// The reader accepts exactly the JSON grammar (no comments, trailing commas, single quotes, leading "+"
// or leading zeros), nests at most eight containers around a scalar, keeps object members in document
// order (a key that occurs twice gives two members) and never reads outside the text. Numbers are read
// with "." as the decimal point whatever the process locale. Documents are written by joining fixed
// texts around QuoteJsonString.
#include <optional>
#include <string>
#include <vector>

namespace hollowmere
{
enum class JsonKind
{
  Null = 0,
  Bool = 1,
  Number = 2,
  String = 3,
  Array = 4,
  Object = 5
};

struct JsonMember;

// One JSON value. Only the field that belongs to kind is meaningful; the others keep their initial values.
struct JsonValue
{
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  double number = 0.;
  std::string string;             // decoded UTF-8 bytes
  std::vector<JsonValue> items;   // array elements in document order
  std::vector<JsonMember> members; // object members in document order

  // The value of the first member whose key has exactly these bytes; null when there is none or when
  // this is not an object.
  const JsonValue* FindMember(const std::string& key) const;
};

struct JsonMember
{
  std::string key;
  JsonValue value;
};

// The reader's state while one text is parsed; positions are byte offsets into *text.
struct JsonReader
{
  static constexpr int kMaxDepth = 8;

  const std::string* text = nullptr;
  size_t pos = 0;

  // out must be a fresh value. On success pos stands just after the value.
  bool ParseValue(JsonValue& out, int depth);
  // Expects pos at the opening quotation mark; appends the decoded bytes to out.
  bool ParseString(std::string& out);
  // Steps over space, TAB, LF and CR.
  void SkipWhitespace();

private:
  bool ParseArray(JsonValue& out, int depth);
  bool ParseObject(JsonValue& out, int depth);
  bool ParseWord(JsonValue& out);
  bool ParseNumber(JsonValue& out);
  bool ParseEscape(std::string& out);
  bool ParseHex4(unsigned& unit);
  bool AtEnd() const { return pos >= text->size(); }
};

// The value when the whole text is one JSON value (surrounded by whitespace at most), else empty.
std::optional<JsonValue> ParseJson(const std::string& text);

// The JSON string literal of a byte string, quotes included; bytes from 0x80 up pass unchanged.
std::string QuoteJsonString(const std::string& bytes);
} // namespace hollowmere
