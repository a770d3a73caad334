// Template lines to maps and back, and the line-editing properties of a template.
#include "hl7/structures/HL7MapList.h"

#include <utility>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/structures/HL7MapRoot.h"

namespace halyard {

namespace {

// Turns indented template lines into a map and a map back into lines, with ReadMapLine as the one
// reader of a line's text. WritetoMapRoot uses the indentation to find a line's parents and passes
// them to the map root as a path of names; ReadfromMapRoot walks the rules depth first and writes
// indentation and braces from their depth. The setters for name and marks read a line's pieces,
// change one and let SetValue write the line anew.
bool IsIndentChar(char ch) {
  return ch == ' ' || ch == '\t';
}

bool IsMarkOrBlank(char ch) {
  return ch == ' ' || ch == '[' || ch == ']' || ch == '{' || ch == '}';
}

const char* const kGroupName = "REPEAT";

}  // namespace

TMapLine ReadMapLine(std::string_view line) {
  TMapLine result;
  while (static_cast<std::size_t>(result.Indent) < line.size() &&
         IsIndentChar(line[static_cast<std::size_t>(result.Indent)]))
    ++result.Indent;
  std::string trimmed = Trim(line);
  // A lone character is kept as it is, so a bare "{" or "}" survives as the name WritetoMapRoot
  // tests for; the filter below would leave it empty.
  if (trimmed.size() == 1) {
    result.Name = trimmed;
  } else {
    result.Name.reserve(trimmed.size());
    for (char ch : trimmed)
      if (!IsMarkOrBlank(ch)) result.Name += ch;
  }
  result.CanRepeat = line.find_first_of("{}") != std::string_view::npos;
  result.Optional = line.find_first_of("[]") != std::string_view::npos;
  return result;
}

void TebMapList::WritetoMapRoot(TebMapRoot& mapRoot) {
  mapRoot.ClearMap();
  mapRoot.NewMap();
  RepeatCount = 0;
  // The names still open above the current line, with their indentation.
  std::vector<std::pair<std::string, std::int32_t>> parentStack;
  std::vector<std::string> parents;
  for (int i = 0; i < Count(); ++i) {
    TMapLine line = ReadMapLine(Get(i));
    if (line.Indent == 0) {
      parentStack.clear();
    } else {
      // Entries at the same or a deeper indentation cannot be parents: with indents 0, 4, 4 the
      // second 4 drops the first and stays under the 0.
      while (!parentStack.empty() && parentStack.back().second >= line.Indent)
        parentStack.pop_back();
    }
    // Tested only after the stack is cut back, so a closing brace ends its group through its
    // indentation and adds no rule.
    if (line.Name == "}") continue;
    if (line.Name == "{") line.Name = kGroupName + std::to_string(++RepeatCount);
    parents.clear();
    for (const auto& open : parentStack) parents.push_back(open.first);
    mapRoot.AddMapNode(parents, line.Name, line.CanRepeat, line.Optional);
    parentStack.emplace_back(line.Name, line.Indent);
  }
}

void TebMapList::ReadfromMapRoot(const TebMapRoot& mapRoot) {
  Clear();
  const TebMapNode* root = mapRoot.MapRoot();
  if (!root) return;
  std::string unit;
  for (std::int32_t i = 0; i < FIndentCount; ++i) unit += FSpaceChar;
  auto indentFor = [&](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += unit;
    return text;
  };
  // Depth-first walk with an explicit stack of (rule, depth); the depths of open groups.
  std::vector<std::size_t> openGroups;
  std::vector<std::pair<const TebMapNode*, std::size_t>> pending;
  // Pushed last to first, so the first child is popped first and the lines keep the order of the
  // rules.
  for (std::int32_t i = root->Count(); i-- > 0;) pending.emplace_back(root->ChildNode(i), 0);
  while (!pending.empty()) {
    auto [rule, depth] = pending.back();
    pending.pop_back();
    // A rule no deeper than an open group lies outside it, so the group is closed first, inner
    // before outer: MSH, a group of PID, then DG1 gives MSH, {, PID, }, DG1.
    while (!openGroups.empty() && openGroups.back() >= depth) {
      Add(indentFor(openGroups.back()) + "}");
      openGroups.pop_back();
    }
    if (rule->isRepeat()) {
      Add(indentFor(depth) + "{");
      openGroups.push_back(depth);
    } else {
      Add(indentFor(depth) + rule->MarkedName());
    }
    for (std::int32_t i = rule->Count(); i-- > 0;) pending.emplace_back(rule->ChildNode(i), depth + 1);
  }
  while (!openGroups.empty()) {
    Add(indentFor(openGroups.back()) + "}");
    openGroups.pop_back();
  }
}

std::int32_t TebMapList::Indent(std::int32_t index) const {
  return ReadMapLine(Get(index)).Indent;
}

void TebMapList::SetIndent(std::int32_t index, std::int32_t indent) {
  const std::string& line = Get(index);
  std::size_t start = 0;
  while (start < line.size() && IsIndentChar(line[start])) ++start;
  Put(index, std::string(static_cast<std::size_t>(indent < 0 ? 0 : indent), ' ') + line.substr(start));
}

std::string TebMapList::SegmentName(std::int32_t index) const {
  return ReadMapLine(Get(index)).Name;
}

void TebMapList::SetSegmentName(std::int32_t index, const std::string& segmentName) {
  TMapLine line = ReadMapLine(Get(index));
  SetValue(index, segmentName, line.CanRepeat, line.Optional);
}

bool TebMapList::CanRepeat(std::int32_t index) const {
  return ReadMapLine(Get(index)).CanRepeat;
}

void TebMapList::SetCanRepeat(std::int32_t index, bool canRepeat) {
  TMapLine line = ReadMapLine(Get(index));
  SetValue(index, line.Name, canRepeat, line.Optional);
}

bool TebMapList::Optional(std::int32_t index) const {
  return ReadMapLine(Get(index)).Optional;
}

void TebMapList::SetOptional(std::int32_t index, bool optional) {
  TMapLine line = ReadMapLine(Get(index));
  SetValue(index, line.Name, line.CanRepeat, optional);
}

void TebMapList::SetValue(std::int32_t index, const std::string& segment, bool canRepeat,
                          bool optional) {
  // ReadMapLine reports a bare "{" as repeatable, so SetOptional on such a line would otherwise
  // write "{{}", which no longer reads as a group start.
  if (segment == "{" || segment == "}") {
    Put(index, segment);
    return;
  }
  std::string text = optional ? "[" + segment + "]" : segment;
  // The optional marks go inside the braces, as in "{[NTE]}". An empty repeatable name gets no
  // closing brace, which yields the bare "{" that opens a group.
  if (canRepeat) text = "{" + text + (segment.empty() ? "" : "}");
  Put(index, text);
}

}  // namespace halyard
