// Base64 texts through the strict decoder, and arbitrary bytes through the encoder: encoded bytes
// decode to themselves, and decoded bytes encode to a text that decodes to them again.
#include <cstdint>
#include <string>
#include <vector>

#include "Base64.h"
#include "FuzzSupport.h"

using namespace hollowmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::vector<uint8_t> raw(data, data + size);
  std::vector<uint8_t> decoded;
  fuzz::Check(DecodeBase64(EncodeBase64(raw), decoded) && decoded == raw, "encoded bytes decode to themselves");

  const std::string text(raw.begin(), raw.end());
  if (!DecodeBase64(text, decoded))
    return 0;
  const std::string encoded = EncodeBase64(decoded);
  fuzz::Check(encoded.size() == text.size(), "a decoded text encodes to the same length");
  std::vector<uint8_t> again;
  fuzz::Check(DecodeBase64(encoded, again) && again == decoded, "decoded bytes encode and decode again");
  return 0;
}
