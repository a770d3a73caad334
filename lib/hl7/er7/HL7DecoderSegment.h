// The message object's record of one segment (private to the message's sources).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/er7/HL7Decoder.h"

namespace halyard {

// A segment is received text (a line of the message's buffer, split into fields on first use),
// a tree (once it has been changed), or neither (added and not yet written: no field list).
struct THL7_Message::TSegment {
  explicit TSegment(std::string name) : Name(std::move(name)), Header(IsHeaderName(Name)) {}
  // A received line's record, named by its first three bytes.
  explicit TSegment(std::string_view name) : Name(name), Header(IsHeaderName(name)) {}

  // The record made again for a received line named by the three bytes at `name`, as the
  // constructor makes it: a parse fills the records of the last one in place, so that none is
  // destroyed and made again and their memory is touched once.
  void Receive(const char* name) {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    static_assert(sizeof(TSegment) == 88, "a member added must be set here too");
#endif
    if (Name.size() == 3) {
      Name[0] = name[0];
      Name[1] = name[1];
      Name[2] = name[2];
    } else {
      Name.assign(name, 3);
    }
    Header = IsHeaderName(Name);
    Begin = Length = 0;
    FieldIndexBegin = IndexedFields = 0;
    Tree.reset();
    ReadFieldCount = 0;
    Separators = THL7Separators();
    HasText = WideIndex = FullyIndexed = false;
  }

  // MSH, FHS or BHS in exact case (compared byte by byte: every line of a parse asks).
  static bool IsHeaderName(std::string_view name) {
    if (name.size() != 3) return false;
    const char a = name[0], b = name[1], c = name[2];
    return (a == 'M' && b == 'S' && c == 'H') || (b == 'H' && c == 'S' && (a == 'F' || a == 'B'));
  }

  // The members are ordered so that a record takes 88 bytes: a batch holds one per line.
  std::string Name;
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
  // The separators the line was received with.
  THL7Separators Separators;
  // MSH, FHS or BHS in exact case: field 1 holds the encoding characters.
  bool Header;
  bool HasText = false;
  mutable bool WideIndex = false;
  mutable bool FullyIndexed = false;
  static constexpr std::uint8_t kFieldSplit = 1;    // holds a repetition, component or
                                                    // sub-component separator
  static constexpr std::uint8_t kFieldEscaped = 2;  // holds the escape character
};

}  // namespace halyard
