// Fuzzed ER7 messages with archetype OBX groups through the archetyped message reader and its
// finders, then through EnsureArchetypeOBXGroup twice: no crash, the second run changes nothing,
// and the message written reads again.
#include <string>
#include <vector>

#include "ArchetypeGroupFuzzSupport.h"
#include "FuzzSupport.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/RegisterArchetype.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

namespace {

// Reads the container's message, ends quietly on the reader's own errors, and asks the finders
// with the message's own sub-IDs as paths.
void ReadAndFind(THL7ComboBase& combo) {
  TArchetypedMessageReader reader;
  try {
    reader.ReadHL7Message(combo.HL7Decoder());
  } catch (const Exception&) {
  }
  std::vector<std::string> paths = {"1", "1.1", "1.2.3", "2.1"};
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount() && paths.size() < 64; ++index) {
    // A field that does not decode raises; that OBX gives no path.
    try {
      TRef<IOBX> obx;
      if (decoder.RetrieveSegment<IOBX>(index, obx)) paths.push_back(obx->GetObservation_SubID());
    } catch (const Exception&) {
    }
  }
  // Segment getters raise for fields that do not decode: a clear error, not a finding.
  try {
    (void)reader.DebugString();
    for (std::int32_t node = 0; node < reader.Count(); ++node)
      (void)reader.GetNode(node)->NextLowestArchetypePathItem("/");
  } catch (const Exception&) {
  }
  for (std::int32_t entry = 0; entry < reader.GetArchetypeIDCount(); ++entry) {
    const std::string id = reader.GetArchetypeID(entry);
    const std::int32_t instances = reader.GetArchetypeRootInstanceCount(id);
    for (std::int32_t instance = 0; instance <= instances && instance < 4; ++instance) {
      try {
        TArchetypeNode* root = nullptr;
        if (reader.FindArchetypeRoot(id, root, instance)) (void)root->GetArchetypeID();
      } catch (const Exception&) {
      }
      for (const std::string& path : paths) {
        try {
          TArchetypeNode* node = nullptr;
          TArchetypeNode* parent = nullptr;
          if (reader.FindArchetypedDataNode(id, path, node, parent, instance) &&
              !node->isStructural())
            (void)node->UnderLyingSegment();
          (void)reader.ArchetypedDataNodeCardinality(id, path, node, instance);
          (void)reader.FindArchetypedDataNodeParent(id, path, node, instance);
        } catch (const Exception&) {
        }
      }
    }
  }
  for (std::int32_t medication = 0; medication < reader.Medication_Count(); ++medication)
    (void)reader.GetMedication(medication)->GetChild(0)->asRXO();
  for (std::int32_t obr = 0; obr < reader.OBR_Count(); ++obr) (void)reader.GetOBR(obr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterArchetype(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  THL7ComboBase combo;
  try {
    combo.LoadFromString(text);
  } catch (const Exception&) {
    return 0;
  }
  ReadAndFind(combo);
  if (!fuzz::EnsureGroupTwiceUnchanged(combo)) return 0;
  ReadAndFind(combo);
  return 0;
}
