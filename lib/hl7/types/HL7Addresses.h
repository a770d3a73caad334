// Addresses, locations and telecommunication numbers over their generated bases
// (tables/addresses.tsv): the address's street address through its street-address child, the
// location that is the designator of its own facility, and the phone number that keeps its
// digits only. The organisation name is generated whole.
#pragma once

#include <memory>
#include <string>

#include "hl7/THL7PLGen.h"
#include "hl7/THL7XADGen.h"
#include "hl7/THL7XTNGen.h"

namespace halyard {

class THL7NestedSAD;

// In a field of its own the street address is component 1 in its parts (the child at start
// position 1). An address nested in component s of a composite has one sub-component for it,
// sub-component 1 of component s: its street address lives there, and the street-address view
// it hands out shows that text with an empty street name and dwelling number, whose writes are
// dropped, so nothing is written outside component s.
class THL7XAD : public THL7XADGen {
 public:
  explicit THL7XAD(THL7MessageBase* segment);
  ~THL7XAD() override;

  std::string GetStreetAddress() override;
  void SetStreetAddress(const std::string& value) override;
  TRef<IHL7SAD> GetStreetAddressEx() override;
  void SetStreetAddressEx(const TRef<IHL7SAD>& value) override;

 private:
  std::unique_ptr<THL7NestedSAD> FNestedStreetAddress;
};

// The facility is the location itself through IHL7HD (sub-components 1 to 3 of component 4).
class THL7PL : public THL7PLGen {
 public:
  using THL7PLGen::THL7PLGen;
  TRef<IHL7HD> GetFacility() override;
  // Copies the designator into component 4 (AssignHD); copying the object onto itself does
  // nothing.
  void SetFacility(const TRef<IHL7HD>& value) override;
};

// The phone number keeps its ASCII digits only, on writing and on reading: blanks, brackets,
// hyphens and a leading "+" are dropped (stored values rely on it). The full number is stored
// unchanged.
class THL7XTN : public THL7XTNGen {
 public:
  using THL7XTNGen::THL7XTNGen;
  std::string GetPhoneNumber() override;
  void SetPhoneNumber(const std::string& value) override;
};

}  // namespace halyard
