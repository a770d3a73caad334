// A message-structure template as text lines (TebMapList): reading it into a map, writing a map
// back as text, and editing one line's indentation, name and marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace halyard {

class TebMapRoot;

// One segment per line, indented under the segment it belongs to; "[...]" optional, "{...}"
// repeatable, bare "{" and "}" lines around a repeating group.
class TebMapList : public TStringList {
 public:
  TebMapList() = default;

  std::int32_t IndentCount() const { return FIndentCount; }
  void SetIndentCount(std::int32_t indentCount) { FIndentCount = indentCount; }
  const std::string& SpaceChar() const { return FSpaceChar; }
  void SetSpaceChar(std::string spaceChar) { FSpaceChar = std::move(spaceChar); }

  // Replaces the map root's current map with the map these lines describe.
  void WritetoMapRoot(TebMapRoot& mapRoot);
  // Replaces the lines with the map root's current map written as a template.
  void ReadfromMapRoot(const TebMapRoot& mapRoot);

  // The leading blanks and tabs of a line (each counts one); writing gives it that many blanks.
  std::int32_t Indent(std::int32_t index) const;
  void SetIndent(std::int32_t index, std::int32_t indent);
  // The line's segment name without marks ("{[ RGS]}" gives RGS; a bare "{" or "}" is itself).
  std::string SegmentName(std::int32_t index) const;
  void SetSegmentName(std::int32_t index, const std::string& segmentName);
  bool CanRepeat(std::int32_t index) const;
  void SetCanRepeat(std::int32_t index, bool canRepeat);
  bool Optional(std::int32_t index) const;
  void SetOptional(std::int32_t index, bool optional);
  // Replaces the line by the name with its marks, without indentation.
  void SetValue(std::int32_t index, const std::string& segment, bool canRepeat, bool optional);

 private:
  std::int32_t FIndentCount = 4;
  std::string FSpaceChar = " ";
  std::int32_t RepeatCount = 0;
};

// The pieces of one template line, as the map reader sees them.
struct TMapLine {
  std::int32_t Indent = 0;
  std::string Name;
  bool CanRepeat = false;
  bool Optional = false;
};
TMapLine ReadMapLine(std::string_view line);

}  // namespace halyard
