// Fuzzed distribution messages through the SNOMED Lite build: only the program's exceptions may
// come out; a message that is stored leaves each of its concepts stored once, found by its id.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "SnomedLiteFuzzSupport.h"
#include "core/SysUtils.h"
#include "hl7/IZSNGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartSnomedLiteFuzzFramework();
  static TRef<TSnomedLiteManager> manager;
  static int runs = 0;
  // A fresh database now and then keeps the file small.
  if (!manager || ++runs % 500 == 0) {
    manager = nullptr;
    manager = fuzz::FreshSnomedLiteManager();
  }
  FuzzedDataProvider input(data, size);
  const std::string message = fuzz::ReplyFromInput(
      input, "MSH|^~\\&|T|F||C|20240601||SNO|1|P|2.3.1\r", {"ZSN", "zsn", "MSH", "NTE"}, 32);
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    std::set<std::string> ids;
    for (std::int32_t i = 0; i < combo.HL7Decoder().Count(); ++i)
      if (combo.HL7Decoder().GetSegmentName(i) == "ZSN")
        if (TRef<IZSN> zsn = Supports<IZSN>(combo.HL7Decoder().GetSegment(i)))
          ids.insert(zsn->getConceptID());
    manager->ProcessZSNSegments(combo.HL7Decoder());
    TRef<ISnomedLiteProcessor> processor = manager->Processor();
    for (const std::string& id : ids) {
      THL7ComboBase found;
      std::int64_t number = 0;
      if (!TryStrToInt64(id, number)) __builtin_trap();  // stored, so it was a number
      if (processor->PerformDatabaseSearchByID(found, std::to_string(number), 0) != 1)
        __builtin_trap();
    }
  });
  return 0;
}
