// BJSON, the binary form of one JSON value: the byte layout's constants and item headers, the
// exception messages of the whole family, and the quoting of member names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace halyard {

// The 32-bit header of every item: the kind in the low two bits, then the payload length (kinds
// 0-2) or, for a reference, the object-dictionary bit and the dictionary index.
using TItemHdr = std::uint32_t;

enum TBJSONItemKind : unsigned { bk_literal = 0, bk_object = 1, bk_array = 2, bk_reference = 3 };

inline constexpr char kBJSONMagic[4] = {'B', 'J', 'q', 'd'};
inline constexpr std::int64_t kBJSONFileHeaderSize = 8;
// The version is the low four bits of the version word: 1 one root item, 2 four root items.
inline constexpr std::uint32_t kBJSONSingleRootVersion = 1;
inline constexpr std::uint32_t kBJSONVersion = 2;
// Set in the version word of documents written in NDJSON mode; no reader looks at it.
inline constexpr std::uint32_t kBJSONNDJSONBit = 16;
inline constexpr std::uint64_t kBJSONMaxLiteralSize = 0xFFFFFFF0;    // a literal must be shorter
inline constexpr std::uint64_t kBJSONMaxContainerSize = 0xFFFFFFEF;  // a payload at most this
inline constexpr std::uint32_t kBJSONMaxDictionaryIndex = 536870911;
// Where walks over documents and cursors still recurse, they stop at the JSON nesting limit.
inline constexpr int kBJSONMaxDepth = 2000;
// An object-dictionary entry may refer to earlier entries, each several times, so a small file
// could describe a value exponentially larger: an entry expands to at most this many items.
inline constexpr std::uint64_t kBJSONMaxExpandedItems = 1u << 24;

inline constexpr unsigned ItemKind(TItemHdr hdr) { return hdr & 3u; }
// 0 for a reference.
inline constexpr std::uint32_t PayloadLength(TItemHdr hdr) {
  return ItemKind(hdr) == bk_reference ? 0 : (hdr & ~3u);
}
inline constexpr bool RefToObject(TItemHdr hdr) { return (hdr & 4u) != 0; }
inline constexpr std::uint32_t RefIndex(TItemHdr hdr) { return hdr >> 3; }
// Reference words: name and data dictionaries index × 8 + 3, object dictionary index × 8 + 7.
inline constexpr TItemHdr DictionaryRef(std::uint32_t index) { return index * 8 + 3; }
inline constexpr TItemHdr ObjectRef(std::uint32_t index) { return index * 8 + 7; }

// Receives each line of a validation report.
using TBJSONLogProc = std::function<void(const std::string& msg)>;

// The messages of EBJSONException.
inline constexpr const char* kBJSONLiteralTooLarge = "JSON Binary literal size too large";
inline constexpr const char* kBJSONContainerTooLarge = "JSON Binary container size too large";
inline constexpr const char* kBJSONIncompleteParse = "incomplete JSON parse - stack not empty.";
inline constexpr const char* kBJSONMissingHeader = "BJSON: missing header";
inline constexpr const char* kBJSONNameDictNotArray = "Name Dictionary not array";
inline constexpr const char* kBJSONDataDictNotArray = "Data Dictionary not array";
inline constexpr const char* kBJSONObjectDictNotArray = "Object Dictionary not array";
inline constexpr const char* kBJSONInvalidVersion = "Invalid binary json version %d";
inline constexpr const char* kBJSONBadStringType = "bad string type in BJSON = %s (%d) [%s]";
inline constexpr const char* kBJSONBadString = "bad string in BJSON";
inline constexpr const char* kBJSONBadName = "bad name in BJSON";
inline constexpr const char* kBJSONBadElementId = "bad element id in BJSON";
inline constexpr const char* kBJSONIndexOutOfRange = "index out of range for BJSON index (%d)";
inline constexpr const char* kBJSONNoFileHandle = "unable to create file handle for mapping";
inline constexpr const char* kBJSONNoFileMapping = "unable to create file mapping";
inline constexpr const char* kBJSONNoMapView = "unable to map view of file. error=%d";
inline constexpr const char* kBJSONNoUnmapView = "unable to unmap view of file";
inline constexpr const char* kBJSONAddRefDestroyed = "a destroyed object has been referenced via AddRef.";
inline constexpr const char* kBJSONReleaseDestroyed =
    "a destroyed object has been referenced via Release.";
inline constexpr const char* kBJSONDestroyReferenced =
    "Destroy called when ref count <> 0 - probably FreeAndNil used.";
// A header, length, offset or dictionary index that leads outside the document or a dictionary.
inline constexpr const char* kBJSONDamaged = "BJSON document damaged at offset %d";
inline constexpr const char* kBJSONTooDeep = "BJSON nesting too deep (%d)";
inline constexpr const char* kBJSONExpandsTooFar =
    "BJSON dictionary entry at offset %d expands to more than %d items";

// Raise EBJSONException with the damaged-document message, the nesting message, the index message.
[[noreturn]] void RaiseBJSONDamaged(std::int64_t offset);
[[noreturn]] void RaiseBJSONTooDeep(int depth);
[[noreturn]] void RaiseBJSONIndex(std::int64_t index);

// The text as one JSON string in UTF-8: quotes around, backslash escapes for quote, backslash
// and the controls (\b \t \n \f \r, others \u00xx); every other byte copied, "/" included.
std::string QuoteJSONString(std::string_view text);

}  // namespace halyard
