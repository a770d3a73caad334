// The registrar's look-up table operations: the look-up table service answers them.
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/registrar/HL7Registrar.h"

namespace halyard {

std::string THL7Registrar::LookupDescription(const std::string& tableName,
                                             const std::string& code) {
  return GetHL7TableLookup()->CodeDescription(tableName, code);
}

bool THL7Registrar::TryLookupDescription(const std::string& tableName, const std::string& code,
                                         std::string& description) {
  return GetHL7TableLookup()->LookupCodeValue(tableName, code, description);
}

}  // namespace halyard
