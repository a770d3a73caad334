// A fuzzed template library and message name through the map store: the name is selected, a
// message of fuzzed segment names is validated (by name and by the first column of RDT rows)
// and paths are asked of whichever engine serves the name.
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7Map.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

namespace {

// Segment names without the characters that would change the message's shape.
std::string MessageText(const std::string& names) {
  std::string text = "MSH|^~\\&|FUZZ\r";
  std::string name;
  auto flush = [&] {
    if (!name.empty()) text += name + "|" + name + "\r";
    name.clear();
  };
  for (char ch : names) {
    if (ch == ' ') {
      flush();
    } else if (ch != '|' && ch != '\r' && ch != '\n' && ch != '^' && ch != '~' && ch != '\\' &&
               ch != '&') {
      name += ch;
    }
  }
  flush();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::string name = fuzz::TakeText(input, 32);
  const std::string segments = fuzz::TakeText(input, 256);
  const std::string path = fuzz::TakeText(input, 64);
  const bool rows = input.ConsumeBool();
  THL7Map map;
  map.AllTemplates().SetText(input.ConsumeRemainingBytesAsString());
  map.TemplateMaps().Add("ORU_=ORU_R01");
  THL7ComboBase container;
  fuzz::Guarded([&] { container.HL7Message().SetHL7MessageString(MessageText(segments)); });
  fuzz::Guarded([&] {
    if (rows)
      map.ReadRDTMessage(name, container.HL7Decoder());
    else
      map.ReadMessage(name, container.HL7Decoder());
  });
  fuzz::Guarded([&] { (void)map.HL7SegmentIndex(path); });
  fuzz::Guarded([&] { (void)map.HL7SegmentCount(path); });
  // A second selection of the same name is served from what the first built.
  fuzz::Guarded([&] { map.SetTemplateName(name); });
  return 0;
}
