// Fuzzed location paths asked of the data tree of a result message validated against the
// program's ORU_R01 map, in the string and the list forms; an index is always -1 or a position
// of the message, a count never negative.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/structures/HL7MapRoot.h"

using namespace halyard;

namespace {

TebMapRoot& ResultTree(std::int32_t& segments) {
  static TebMapRoot root;
  static const std::vector<std::string> names = {"MSH", "PID", "PV1", "ORC", "OBR", "OBX",
                                                 "NTE", "OBX", "OBX", "ORC", "OBR", "OBX",
                                                 "PID", "OBR", "NTE", "OBX", "DSC"};
  static bool ready = [] {
    THL7Map map;
    map.AllTemplates().SetText(MessageMapResource());
    map.SetTemplateName("ORU_R01");
    root.WriteMap("ORU_R01", map.CurrentTemplate(), true);
    root.ParseList(names);
    return true;
  }();
  (void)ready;
  segments = static_cast<std::int32_t>(names.size());
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t segments = 0;
  TebMapRoot& root = ResultTree(segments);
  const std::string path(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    std::int32_t index = root.HL7SegmentIndex(path);
    if (index < -1 || index >= segments) __builtin_trap();
  });
  fuzz::Guarded([&] {
    if (root.HL7SegmentCount(path) < 0) __builtin_trap();
  });
  TStringList location;
  location.SetText(path);
  fuzz::Guarded([&] { (void)root.HL7SegmentIndex(location); });
  fuzz::Guarded([&] { (void)root.HL7SegmentCount(location); });
  return 0;
}
