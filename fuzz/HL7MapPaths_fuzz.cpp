// Fuzzed location paths asked of the data tree of a result message validated against the
// program's ORU_R01 map, in the string and the list forms; an index is always -1 or a position
// of the message, a count never negative. The tree that answers every input keeps its answers and
// its last walk from input to input (and two paths of one input share their first steps): each
// string-form answer, or the error raised, must be the one a tree without that history gives.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7MapRoot.h"

using namespace halyard;

namespace {

const std::vector<std::string>& ResultNames() {
  static const std::vector<std::string> names = {"MSH", "PID", "PV1", "ORC", "OBR", "OBX",
                                                 "NTE", "OBX", "OBX", "ORC", "OBR", "OBX",
                                                 "PID", "OBR", "NTE", "OBX", "DSC"};
  return names;
}

std::unique_ptr<TebMapRoot> NewResultTree() {
  static const TStringList lines = [] {
    THL7Map map;
    map.AllTemplates().SetText(MessageMapResource());
    map.SetTemplateName("ORU_R01");
    return map.CurrentTemplate();
  }();
  auto root = std::make_unique<TebMapRoot>();
  root->WriteMap("ORU_R01", lines, true);
  root->ParseList(ResultNames());
  return root;
}

// An answer or the message of the error raised instead.
template <class F>
std::string AnswerOf(F&& call) {
  try {
    return std::to_string(call());
  } catch (const Exception& e) {
    return "raised: " + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<TebMapRoot> kept = NewResultTree();
  TebMapRoot& root = *kept;
  const auto segments = static_cast<std::int32_t>(ResultNames().size());
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A line break divides the input into two paths asked in turn.
  const std::size_t cut = text.find('\n');
  std::vector<std::string> paths{text.substr(0, cut)};
  if (cut != std::string::npos) paths.push_back(paths.front() + text.substr(cut + 1));
  std::unique_ptr<TebMapRoot> fresh = NewResultTree();
  for (const std::string& path : paths) {
    const std::string index = AnswerOf([&] { return root.HL7SegmentIndex(path); });
    const std::string count = AnswerOf([&] { return root.HL7SegmentCount(path); });
    fresh = NewResultTree();
    if (index != AnswerOf([&] { return fresh->HL7SegmentIndex(path); })) __builtin_trap();
    fresh = NewResultTree();
    if (count != AnswerOf([&] { return fresh->HL7SegmentCount(path); })) __builtin_trap();
    fuzz::Guarded([&] {
      std::int32_t found = root.HL7SegmentIndex(path);
      if (found < -1 || found >= segments) __builtin_trap();
    });
    fuzz::Guarded([&] {
      if (root.HL7SegmentCount(path) < 0) __builtin_trap();
    });
  }
  TStringList location;
  location.SetText(paths.front());
  fuzz::Guarded([&] { (void)root.HL7SegmentIndex(location); });
  fuzz::Guarded([&] { (void)root.HL7SegmentCount(location); });
  return 0;
}
