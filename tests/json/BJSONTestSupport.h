// Small helpers of the BJSON tests: documents written from JSON text, and little-endian words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "json/BJSONWriter.h"

namespace halyard {

// The document the dictionary writer makes of `json`.
inline std::string DictionaryBJSON(const std::string& json, bool ndjson = false,
                                   int litThreshold = 0, bool inlining = true) {
  TBytesStream out;
  TJSONBinaryDictionary writer(out, ndjson, litThreshold);
  writer.set_inlining(inlining);
  TStringStream in(json);
  writer.LoadFromStream(in);
  return writer.asBytes();
}

// The document the base writer makes of `json`.
inline std::string BaseBJSON(const std::string& json, bool ndjson = false) {
  TBytesStream out;
  TJSONBinary writer(out, ndjson);
  TStringStream in(json);
  writer.LoadFromStream(in);
  return writer.asBytes();
}

// Bytes made of 32-bit little-endian words.
inline std::string Words(const std::vector<std::uint32_t>& words) {
  std::string bytes;
  for (std::uint32_t word : words)
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xFF);
  return bytes;
}

// The document's words after the 8-byte file header.
inline std::vector<std::uint32_t> DocumentWords(const std::string& bytes) {
  std::vector<std::uint32_t> words;
  for (std::size_t at = 8; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t word = 0;
    for (int index = 3; index >= 0; --index)
      word = (word << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
    words.push_back(word);
  }
  return words;
}

}  // namespace halyard
