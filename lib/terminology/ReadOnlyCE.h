// A coded element view of a terminology object: identifier, text and coding system come from
// the object; every other component is empty and every setter does nothing.
#pragma once

#include <string>

#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TReadOnlyCE : public virtual IHL7CE {
 public:
  void SetIdentifier(const std::string&) override {}
  void SetText(const std::string&) override {}
  void SetNameOfCodingSystem(const std::string&) override {}
  std::string GetAlternateIdentifier() override { return {}; }
  void SetAlternateIdentifier(const std::string&) override {}
  std::string GetAlternateText() override { return {}; }
  void SetAlternateText(const std::string&) override {}
  std::string GetNameOfAlternateCodingSystem() override { return {}; }
  void SetNameOfAlternateCodingSystem(const std::string&) override {}
  std::string GetCodingSystemVersionID() override { return {}; }
  void SetCodingSystemVersionID(const std::string&) override {}
  std::string GetAlternateCodingSystemVersionID() override { return {}; }
  void SetAlternateCodingSystemVersionID(const std::string&) override {}
  std::string GetOriginalText() override { return {}; }
  void SetOriginalText(const std::string&) override {}
};

}  // namespace halyard
