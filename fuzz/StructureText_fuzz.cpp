// Structure texts read, matched and queried: input is the structure text, a NUL, one byte per
// item (picking names of the structure, unknown names or lower-case forms), a NUL and a location
// path. The matcher must agree with the plain reading of the grammar, stay within (structure
// size x items) comparisons, and every recorded location must lead back to its item.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StructureReference.h"
#include "collections/StructureText.h"
#include "core/StringList.h"

using namespace halyard;

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

bool PlainLocation(const std::string& location) {
  for (char c : location) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '^' || c == '*' || c == '=' || c == ',' || c == '-';
    if (!plain) return false;
  }
  std::size_t start = 0;
  while (start <= location.size()) {
    std::size_t comma = location.find(',', start);
    std::string step = location.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
    // One "=" after a name and a decimal index: names with "," or "=" in them make steps that
    // do not read back.
    std::size_t equals = step.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == step.size() ||
        step.find_first_not_of("0123456789", equals + 1) != std::string::npos)
      return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t firstNul = input.find('\0');
  std::string text = input.substr(0, firstNul);
  std::string itemBytes;
  std::string path;
  if (firstNul != std::string::npos) {
    std::size_t secondNul = input.find('\0', firstNul + 1);
    itemBytes = input.substr(firstNul + 1, secondNul == std::string::npos
                                               ? std::string::npos
                                               : secondNul - firstNul - 1);
    if (secondNul != std::string::npos) path = input.substr(secondNul + 1);
  }

  std::unique_ptr<TRootNode> root;
  fuzz::Guarded([&] { root = ParseStructureText(text, "R"); });
  if (!root) return 0;

  std::vector<std::string> names;
  fuzz::CollectNames(*root, names);
  std::vector<std::string> itemTexts;
  for (unsigned char byte : itemBytes) {
    if (names.empty() || byte % 8 == 7)
      itemTexts.push_back("ZZZ");
    else if (byte % 8 == 6)
      itemTexts.push_back(Lower(names[(byte / 8) % names.size()]));
    else
      itemTexts.push_back(names[byte % names.size()]);
  }
  TStringList items;
  for (const std::string& item : itemTexts) items.Add(item);

  int index = 0;
  TStringList debug;
  bool accepted = root->ParseList(items, index, "", 0, &debug);
  if (index < 0 || index > items.Count() || debug.Count() > index) __builtin_trap();
  fuzz::CheckTreeWithoutLocations(*root, items, accepted, index);

  std::size_t nodes = 0;
  {
    std::vector<const TStructureNode*> pending{root.get()};
    while (!pending.empty()) {
      const TStructureNode* node = pending.back();
      pending.pop_back();
      ++nodes;
      for (int child = 0; child < node->Count(); ++child) pending.push_back(node->Items(child));
    }
  }
  if (root->LastComparisonCount() > static_cast<std::int64_t>(nodes * (items.Count() + 1)))
    __builtin_trap();

  try {
    fuzz::TReferenceMatcher reference(itemTexts, 200000);
    int referenceIndex = 0;
    bool referenceAccepted = reference.Accept(*root, referenceIndex, "", 0);
    std::vector<std::string> lines(debug.begin(), debug.end());
    if (referenceAccepted != accepted || referenceIndex != index || reference.FParsed != lines)
      __builtin_trap();
  } catch (const fuzz::TOverBudget&) {
  }

  // Every first occurrence of a location leads back to its item. A name holding ',' or '='
  // cannot be told apart from a path step, and its location may take the tree slot of a
  // plain item recorded later, so such structures skip this check.
  bool stepCharsInNames = std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return name.find_first_of(",=") != std::string::npos;
  });
  std::map<std::string, int> firstPositions;
  for (const std::string& line : debug) {
    std::size_t at = line.rfind('@');
    firstPositions.emplace(line.substr(0, at), std::stoi(line.substr(at + 1)));
  }
  for (const auto& [location, position] : firstPositions) {
    if (stepCharsInNames) break;
    // A name that is also a group's name shares its tree node with the group step.
    if (!PlainLocation(location) || location.find("REPEAT") != std::string::npos) continue;
    if (root->HL7SegmentIndex(location) != position) __builtin_trap();
  }

  fuzz::Guarded([&] { root->HL7SegmentIndex(path); });
  fuzz::Guarded([&] { root->HL7SegmentCount(path); });
  TStringList display;
  root->WriteToStrings(display);
  return 0;
}
