// The coded element and its two kinds: coded with exceptions, and with a magnitude. Each is a
// window on its place in the message (a field, or one component when the owner sets a start
// position); the components themselves come from tables/codedelements.tsv.
#pragma once

#include <string>

#include "hl7/THL7CEGen.h"

namespace halyard {

// Answers IHL7CE, IHL7CNE, IHL7CWE and IHL7CF: the formatted texts of IHL7CF are parts 2 and 5.
class THL7CE : public THL7CEGen {
 public:
  using THL7CEGen::THL7CEGen;
};

// A coded element that a segment types as CWE; it behaves as THL7CE.
class THL7CWE : public THL7CE {
 public:
  using THL7CE::THL7CE;
};

// A coded element with its magnitude at part 20 (parts 10 to 19 are not exposed).
class THL7CE_E : public THL7CE, public virtual IHL7CE_E {
 public:
  using THL7CE::THL7CE;
  std::string GetMagnitude() override;
  void SetMagnitude(const std::string& value) override;
};

}  // namespace halyard
