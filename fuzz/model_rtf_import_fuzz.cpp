// Fuzzed RTF into the editing model (tables, segment variables and provider look-ups each on or
// off), then the result message with its RTF display. Only the program's exceptions may come
// out, and the model's main container keeps its sixteen skeleton segments.
#include <string>

#include "EditingFuzzSupport.h"
#include "FuzzSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartEditingFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const bool extractTables = input.ConsumeBool();
  const bool parseVariables = input.ConsumeBool();
  const bool threaded = input.ConsumeBool();
  const std::string rtf = input.ConsumeRemainingBytesAsString();

  // Making a model builds its field catalogues, which costs more than the import: one model,
  // emptied before each input.
  static THL7EditingModel model;
  model.ClearAll();
  fuzz::Guarded([&] { model.RTF2ORU(rtf, extractTables, parseVariables, threaded); });
  if (model.HL7Combo().HL7Decoder().GetCount() != 16) __builtin_trap();
  THL7ComboBase combo;
  fuzz::Guarded([&] { model.ORUCreateMessage(combo, true, false, true); });
  return 0;
}
