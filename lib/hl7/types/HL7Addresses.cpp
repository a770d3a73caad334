/*
 * Adapts generated address, location and phone types where a part is stored differently from what
 * the generated accessors assume. An address checks its start position on each access: above 0 it
 * reads and writes one sub-component directly, otherwise it goes through its street-address child.
 * A location passes itself off as its facility, and a phone number is filtered on the way in and
 * out.
 */
#include "hl7/types/HL7Addresses.h"

#include "hl7/types/HL7TypesAssign.h"
#include "hl7/THL7SADGen.h"
#include "util/ebString.h"

namespace halyard {

// The street-address view of an address nested in one component: the street address is the
// address's own part 1; the street name and dwelling number have no place there.
class THL7NestedSAD : public THL7MessageBase, public virtual IHL7SAD {
 public:
  // The address is a plain back pointer, not owned: the address owns this view and so outlives it.
  THL7NestedSAD(THL7MessageBase* segment, THL7XAD* address)
      : THL7MessageBase(segment), FAddress(address) {}

  std::string GetStreetAddress() override { return FAddress->GetStreetAddress(); }
  void SetStreetAddress(const std::string& value) override { FAddress->SetStreetAddress(value); }
  std::string GetStreetName() override { return {}; }
  void SetStreetName(const std::string&) override {}
  std::string GetDwellingNumber() override { return {}; }
  void SetDwellingNumber(const std::string&) override {}

 private:
  THL7XAD* FAddress;
};

// ---------------------------------------------------------------------------------------------
// THL7XAD

namespace {
constexpr std::int32_t kStreetAddressPart = 1;
}  // namespace

THL7XAD::THL7XAD(THL7MessageBase* segment)
    : THL7XADGen(segment),
      FNestedStreetAddress(std::make_unique<THL7NestedSAD>(RootObject(), this)) {}

// Defined here, where THL7NestedSAD is complete; the header only declares it.
THL7XAD::~THL7XAD() = default;

std::string THL7XAD::GetStreetAddress() {
  if (FStartposition > 0) return GetValueAt(FStartposition, kStreetAddressPart, 0);
  return FStreetAddressEx->GetStreetAddress();
}

void THL7XAD::SetStreetAddress(const std::string& value) {
  if (FStartposition > 0) {
    SetValueAt(FStartposition, value, kStreetAddressPart, 0);
  } else {
    FStreetAddressEx->SetStreetAddress(value);
  }
}

TRef<IHL7SAD> THL7XAD::GetStreetAddressEx() {
  if (FStartposition > 0) return TRef<IHL7SAD>(FNestedStreetAddress.get());
  return THL7XADGen::GetStreetAddressEx();
}

void THL7XAD::SetStreetAddressEx(const TRef<IHL7SAD>& value) {
  // Assigns through the getter, so a nested address receives only the street address and drops the
  // other two parts.
  AssignSAD(value, GetStreetAddressEx());
}

// ---------------------------------------------------------------------------------------------
// THL7PL

TRef<IHL7HD> THL7PL::GetFacility() { return TRef<IHL7HD>(this); }

void THL7PL::SetFacility(const TRef<IHL7HD>& value) {
  AssignHD(value, TRef<IHL7HD>(this), THL7Version::hl7v_unknown);
}

// ---------------------------------------------------------------------------------------------
// THL7XTN

std::string THL7XTN::GetPhoneNumber() { return NumericCharsOnly(THL7XTNGen::GetPhoneNumber()); }

// "(07) 555-01" is stored as "0755501". Reading filters again, which covers values that were not
// written through this setter.
void THL7XTN::SetPhoneNumber(const std::string& value) {
  THL7XTNGen::SetPhoneNumber(NumericCharsOnly(value));
}

}  // namespace halyard
