/*
 * Finds the ID numbers of the principal result interpreter and the first ordering provider, then
 * deletes the copy-to entries that carry either one.
 */
#include "dialogs_ui/providers/XCNCopyToProviders.h"

#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"

namespace halyard {

void RemoveDuplicateCopyToProviders(const TRef<IOBR>& obr) {
  if (!obr) return;
  std::string interpreterID;
  if (const TRef<IHL7CM_OBR32_33_34_35> interpreter = obr->GetPrincipal_Result_Interpreter())
    if (const TRef<IHL7XCN> name = interpreter->GetName()) interpreterID = name->GetIDNumber();
  std::string orderingID;
  if (const TRef<IHL7XCN> ordering = obr->GetOrdering_Provider(0))
    orderingID = ordering->GetIDNumber();
  const TRef<IHL7XCNList> copies = obr->GetResult_Copies_To_List();
  if (!copies) return;
  // Goes from last to first, because Delete(index) moves later entries down: deleting entry 1 of 3
  // leaves entry 0 still to check at its old index.
  for (int index = obr->Result_Copies_To_Count() - 1; index >= 0; --index) {
    const std::string id = obr->GetResult_Copies_To(index)->GetIDNumber();
    // An absent interpreter or ordering provider has an empty ID: copies without one stay.
    if (id.empty()) continue;
    if (id == interpreterID || id == orderingID) copies->Delete(index);
  }
}

}  // namespace halyard
