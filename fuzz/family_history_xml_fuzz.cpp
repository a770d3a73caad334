// Fuzz target: the family-history XML import. Whatever the bytes, the import either takes a
// family history or refuses the file with its own error, leaving the family history as it was;
// what it takes then lays out as a pedigree without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "hl7/RegisterHL7.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/PedigreeBuilder.h"
#include "history/family/SurgeonGeneralPedigreeManagerImpl.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterHL7();
    return true;
  }();
  (void)registered;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  history->SetRelativeID("PROBAND");
  history->SetRelativeName("Before");
  history->GetRelatives()->AddNewRelative("KEPT");
  TRef<TSurgeonGeneralXMLFileManager> manager = MakeRef<TSurgeonGeneralXMLFileManager>();
  try {
    manager->ImportXML(bytes, history);
  } catch (const EFamilyHistoryFileError&) {
    // Refused: nothing may have changed.
    if (history->GetRelativeName() != "Before" || history->GetRelativeID() != "PROBAND" ||
        history->GetRelatives()->GetCount() != 1)
      std::abort();
    return 0;
  }
  TPedigreeBuilder::CreateWithFamilyHistory(history);
  manager->ExportXML(history);
  return 0;
}
