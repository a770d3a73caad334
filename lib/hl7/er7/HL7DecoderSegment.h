// The message object's record of one segment (private to the message's sources).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/er7/HL7Decoder.h"

namespace halyard {

// A segment is received text (a line of the message's buffer, split into fields on first use),
// a tree (once it has been changed), or neither (added and not yet written: no field list).
struct THL7_Message::TSegment {
  // A record named `name`: a name of up to kInlineName bytes (every segment's name, as a rule)
  // is held in the record, a longer one in `longNames` (the message's FLongSegmentNames), the
  // record holding its place there.
  __attribute__((always_inline))
  TSegment(std::string_view name, std::vector<std::string>& longNames)
      : Header(IsHeaderName(name)) {
    if (name.size() <= kInlineName) [[likely]]
      SetInlineName(name);
    else
      SetLongName(name, longNames);
  }

  // The record made again for the received line of `length` bytes at `begin` named by the three
  // bytes at `name`, as the constructor and a parse make it: a parse fills the records of the
  // last one in place, so that none is destroyed and made again and their memory is touched
  // once. Each member is written once.
  void Receive(const char* name, std::size_t begin, std::size_t length,
               const THL7Separators& separators) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    static_assert(sizeof(TSegment) == 56, "a member added must be set here too");
#endif
    Begin = begin;
    Length = length;
    FieldIndexBegin = IndexedFields = 0;
    Tree.reset();
    ReadFieldCount = 0;
    SetInlineName(std::string_view(name, 3));
    Separators = separators;
    Header = IsHeaderName(std::string_view(name, 3));
    HasText = true;
    WideIndex = FullyIndexed = StandsForTree = false;
  }

  // MSH, FHS or BHS in exact case (compared byte by byte: every line of a parse asks).
  static bool IsHeaderName(std::string_view name) {
    if (name.size() != 3) return false;
    const char a = name[0], b = name[1], c = name[2];
    return (a == 'M' && b == 'S' && c == 'H') || (b == 'H' && c == 'S' && (a == 'F' || a == 'B'));
  }

  static constexpr std::size_t kInlineName = 4;
  // NameSize of a name kept in the message's FLongSegmentNames at the index NameBytes holds.
  static constexpr std::uint8_t kLongName = 7;
  static_assert(kInlineName < kLongName);

  // The members are ordered so that a record takes 56 bytes: a batch holds one per line, and a
  // large batch's records are as many bytes as its text.
  std::size_t Begin = 0;
  std::size_t Length = 0;
  // The line's field index, made on first use up to the field asked for and extended when a
  // later field is asked for: IndexedFields entries of the message's FFieldIndex
  // (FWideFieldIndex when WideIndex) from FieldIndexBegin, then one whose Start is where the
  // next field begins (the line's length + 1 once the line is indexed to its end, FullyIndexed).
  // None yet while IndexedFields is 0 (a line has at least one field).
  mutable std::size_t FieldIndexBegin = 0;
  mutable std::size_t IndexedFields = 0;
  std::unique_ptr<THL7List> Tree;
  // Fields reached by reads past the received ones (they count, but change nothing).
  std::int32_t ReadFieldCount = 0;
  // The name's bytes (NameSize of them), or where FLongSegmentNames holds it (kLongName).
  char NameBytes[kInlineName] = {};
  // The separators the line was received with.
  THL7Separators Separators;
  std::uint8_t NameSize : 3 = 0;
  // MSH, FHS or BHS in exact case: field 1 holds the encoding characters.
  bool Header : 1;
  bool HasText : 1 = false;
  mutable bool WideIndex : 1 = false;
  mutable bool FullyIndexed : 1 = false;
  // The line is known to read and assemble as the tree made of it (AssemblesAsItsTree held):
  // kept while its text stands, so a line copied on and on is checked once.
  bool StandsForTree : 1 = false;
  static constexpr std::uint8_t kFieldSplit = 1;    // holds a repetition, component or
                                                    // sub-component separator
  static constexpr std::uint8_t kFieldEscaped = 2;  // holds the escape character

 private:
  void SetInlineName(std::string_view name) {
    if (name.size() == 3) [[likely]] {
      NameBytes[0] = name[0];
      NameBytes[1] = name[1];
      NameBytes[2] = name[2];
      NameBytes[3] = '\0';
    } else {
      for (std::size_t i = 0; i < kInlineName; ++i) NameBytes[i] = i < name.size() ? name[i] : '\0';
    }
    NameSize = static_cast<std::uint8_t>(name.size());
  }
  __attribute__((noinline)) void SetLongName(std::string_view name,
                                             std::vector<std::string>& longNames) {
    const auto at = static_cast<std::uint32_t>(longNames.size());
    longNames.emplace_back(name);
    std::memcpy(NameBytes, &at, sizeof at);
    NameSize = kLongName;
  }
};

inline std::string_view THL7_Message::SegmentName(const TSegment& segment) const {
  if (segment.NameSize != TSegment::kLongName) [[likely]]
    return std::string_view(segment.NameBytes, segment.NameSize);
  std::uint32_t at;
  std::memcpy(&at, segment.NameBytes, sizeof at);
  return FLongSegmentNames[at];
}

}  // namespace halyard
