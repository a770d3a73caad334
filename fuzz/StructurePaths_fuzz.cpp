// Location paths against the built-in structures: the first byte picks the structure, then one
// byte per item up to a NUL (names of the structure or unknown ones), then the path text. The
// match must agree with the plain reading of the grammar, and an index answered must name an
// item of the path's last name.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StructureReference.h"
#include "collections/LocationPath.h"
#include "core/StringList.h"
#include "hl7/structures/HL7BuiltinStructures.h"

using namespace halyard;

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::unique_ptr<TRootNode> root;
  switch (data[0] % 4) {
    case 0: root = BuildREFStructure(); break;
    case 1: root = BuildMDMStructure(); break;
    case 2: root = BuildImageListStructure(); break;
    default: root = BuildEditingAnalysisStructure(); break;
  }
  std::vector<std::string> names;
  fuzz::CollectNames(*root, names);
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t nul = rest.find('\0');
  std::string itemBytes = rest.substr(0, nul);
  std::string path = nul == std::string::npos ? "" : rest.substr(nul + 1);

  std::vector<std::string> itemTexts;
  for (unsigned char byte : itemBytes)
    itemTexts.push_back(byte % 16 == 15 ? "11488-4^LN" : byte % 16 == 14 ? "ZZZ"
                                                                          : names[byte % names.size()]);
  TStringList items;
  for (const std::string& item : itemTexts) items.Add(item);

  int index = 0;
  TStringList debug;
  bool accepted = root->ParseList(items, index, "", 0, &debug);
  fuzz::CheckTreeWithoutLocations(*root, items, accepted, index);
  try {
    fuzz::TReferenceMatcher reference(itemTexts, 1000000);
    int referenceIndex = 0;
    bool referenceAccepted = reference.Accept(*root, referenceIndex, "", 0);
    if (referenceAccepted != accepted || referenceIndex != index ||
        reference.FParsed != std::vector<std::string>(debug.begin(), debug.end()))
      __builtin_trap();
  } catch (const fuzz::TOverBudget&) {
  }

  fuzz::Guarded([&] {
    int position = root->HL7SegmentIndex(path);
    if (position < -1 || position >= items.Count()) __builtin_trap();
    if (position >= 0) {
      std::vector<std::string> steps = SplitLocationPath(path);
      std::string name(SplitPathStep(steps.back()).name);
      if (name != "FREETEXT" && Upper(name) != Upper(items[position])) __builtin_trap();
    }
  });
  fuzz::Guarded([&] {
    int count = root->HL7SegmentCount(path);
    if (count < 0 || count > items.Count()) __builtin_trap();
  });
  TStringList location;
  SplitLocationPath(path, location);
  fuzz::Guarded([&] { root->HL7SegmentIndex(location); });
  return 0;
}
