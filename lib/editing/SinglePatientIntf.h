// The rule-language patient model of a message, as the editing model reads archetype values out
// of it for the mail merge of letters. The virtual medical record supplies the real model (its
// RegisterVMR installs the factory); the default one answers every question with "undefined".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class ISinglePatient : public virtual IInterface {
 public:
  // The text of the value at `path` inside the patient's archetype observation `archetypeID`;
  // nothing when there is no such observation or item, or its value is undefined.
  virtual std::optional<std::string> ArchetypeValue(const std::string& archetypeID,
                                                    const std::string& path) = 0;
};

// The model that knows nothing: every value is undefined.
class TUndefinedSinglePatient : public TebInterfacedObject, public virtual ISinglePatient {
 public:
  std::optional<std::string> ArchetypeValue(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Makes the patient model of a message given as ER7 text. Null restores the default, which
// gives TUndefinedSinglePatient.
using TSinglePatientFactory = std::function<TRef<ISinglePatient>(const std::string& hl7Data)>;
void SetSinglePatientFactory(TSinglePatientFactory factory);
TRef<ISinglePatient> CreateSinglePatientFromHL7Data(const std::string& hl7Data);

}  // namespace halyard
