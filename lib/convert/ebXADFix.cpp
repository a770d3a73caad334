// The address fixer: the stored form of the components and the postcode look-ups.
#include "convert/ebXADFix.h"

#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebPostCodeIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The data source serves Australian places only, whatever the address's country says.
constexpr const char* kXADFixCountry = "AU";
constexpr const char* kXADFixDefaultType = "C";

// Holds the data source's lock for one look-up, released also when the look-up raises.
class TPostCodeLock {
 public:
  explicit TPostCodeLock(IPostCode& source) : FSource(source) { FSource.Lock(); }
  ~TPostCodeLock() {
    try {
      FSource.Unlock();
    } catch (...) {
    }
  }
  TPostCodeLock(const TPostCodeLock&) = delete;
  TPostCodeLock& operator=(const TPostCodeLock&) = delete;

 private:
  IPostCode& FSource;
};

}  // namespace

TebXADFixer::TebXADFixer(TComponent* aOwner)
    : TInterfacedComponent(aOwner), FStreet_Address(MakeRef<TDefaultSAD>()) {}

void TebXADFixer::Clear() {
  AssignSAD(nullptr, FStreet_Address);
  for (std::string* field : {&FOther_Designation, &FCity, &FState, &FPostal_Code, &FCountry,
                             &FAddress_Type, &FOGD, &FCounty, &FCensus_Tract})
    field->clear();
}

std::string TebXADFixer::GetStreetAddress() { return FStreet_Address->GetStreetAddress(); }

void TebXADFixer::SetStreetAddress(const std::string& value) {
  FStreet_Address->SetStreetAddress(value);
}

void TebXADFixer::SetStreetAddressEx(const TRef<IHL7SAD>& value) {
  AssignSAD(value, FStreet_Address);
}

bool TebXADFixer::isBlankAddress() {
  return FCity.empty() && GetStreetAddress().empty() && FState.empty() && FPostal_Code.empty();
}

void TebXADFixer::FixAddress(const TRef<IPostCode>& aDatasource) {
  SetStreetAddress(FormatAddressLine(GetStreetAddress()));
  for (std::string* field : {&FCity, &FState, &FPostal_Code, &FCountry, &FAddress_Type})
    *field = UpperCase(*field);
  if (FAddress_Type.empty()) FAddress_Type = kXADFixDefaultType;
  for (std::string* field : {&FOGD, &FCounty, &FCensus_Tract}) *field = UpperCase(*field);
  if (!aDatasource) return;

  if (FPostal_Code.empty() && (!FState.empty() || !FCity.empty())) {
    TPostCodeLock lock(*aDatasource);
    FPostal_Code = aDatasource->GetPostCode(kXADFixCountry, FState, FCity);
  }
  if ((FState.empty() || FCity.empty()) && !FPostal_Code.empty()) {
    TStringList cities;
    std::string state = FState;
    TPostCodeLock lock(*aDatasource);
    // The data source empties the state it is given before it asks; a failed look-up (the
    // server unreachable, say) must not erase the state the user typed.
    if (aDatasource->GetLocation(kXADFixCountry, FPostal_Code, state, cities)) {
      FState = state;
      if (FCity.empty() && cities.Count() > 0) FCity = cities[0];
    }
  }
}

}  // namespace halyard
