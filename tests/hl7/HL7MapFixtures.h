// Shared helpers of the map tests: maps and data trees printed in a compact notation, template
// lines from text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "hl7/structures/HL7MapNodes.h"

namespace halyard {

// Rules separated by "; ", children in parentheses, a group as REPEATn {...}: the notation of
// the template library's table ("MSH; MSA; [ERR]").
inline std::string MapNotation(const TebMapNode& rule) {
  std::string text;
  for (std::int32_t i = 0; i < rule.Count(); ++i) {
    const TebMapNode& child = *rule.ChildNode(i);
    if (i > 0) text += "; ";
    if (child.isRepeat()) {
      text += child.SegmentName() + " {" + MapNotation(child) + "}";
    } else {
      text += child.MarkedName();
      if (child.Count() > 0) text += " (" + MapNotation(child) + ")";
    }
  }
  return text;
}

// Entries as NAME@index, children in parentheses, siblings separated by ", ".
inline std::string DataTree(const TebSegmentNode& entry) {
  std::string text;
  for (std::int32_t i = 0; i < entry.Count(); ++i) {
    const TebSegmentNode& child = *entry.Childnode(i);
    if (i > 0) text += ", ";
    text += child.DisplayText();
    if (child.Count() > 0) text += " (" + DataTree(child) + ")";
  }
  return text;
}

inline TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

inline std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    if (ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The library's ORU_R01 template as a data module adds it.
inline const std::vector<std::string> kORU_R01Template = {
    "MSH",          "{",           "    PID",         "        [PD1]",
    "        {[NTE]}", "    [PV1]",  "        [PV2]",   "    {",
    "        [ORC]",   "        OBR", "            {[NTE]}", "            {[OBX]}",
    "                {[NTE]}", "        {[CTI]}", "    }", "}",
    "[DSC]"};

inline const std::vector<std::string> kACKTemplate = {"MSH", "MSA", "[ERR]"};

}  // namespace halyard
