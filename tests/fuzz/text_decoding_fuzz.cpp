// The text decoders of files read back: a script file by its mark or its
// bytes, a file of a given encoding, and the way back from what was decoded.
// First byte: the encoding.
#include "rtl/encoding.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

using namespace qln;

QLN_FUZZ_TARGET(text_decoding) {
  const fuzz::TOptionByte options(input);
  const auto encoding = static_cast<TextEncoding>(options.Bits % 5);
  const std::string script = DecodeScriptFileBytes(options.Text);
  const std::string decoded = DecodeText(options.Text, encoding);
  const std::string file = DecodeFileBytes(options.Text, encoding);
  // What a decoder gives is UTF-8 that every encoder takes.
  for (const std::string* text : {&script, &decoded, &file}) {
    FirstCharacterNotHeld(*text, encoding);
    const std::string encoded = EncodeText(*text, encoding);
    // Unicode encodings hold every character: the text comes back as it was.
    if (encoding != TextEncoding::Windows1252 && DecodeText(encoded, encoding) != *text) std::abort();
  }
}
