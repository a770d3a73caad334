// An address value that brings itself into the stored form and fills a missing postcode, state
// or city from the postcode data source; the address editor validates its fields through it.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IPostCode;

// The components of one extended address on fields of its own, seen as an IHL7XAD.
class TebXADFixer : public TInterfacedComponent, public virtual IHL7XAD {
 public:
  explicit TebXADFixer(TComponent* aOwner = nullptr);

  void Clear();
  // Street line proper-cased (FormatAddressLine), the other components upper-cased (the other
  // designation excepted), an empty address type "C"; then, with a data source, a missing
  // postcode from state and city, and a missing state or city from the postcode, always for
  // country "AU". A location look-up that fails keeps the components the address had. Without
  // a data source nothing is looked up.
  void FixAddress(const TRef<IPostCode>& aDatasource);
  // City, street address, state and postcode all empty; the other components do not count.
  bool isBlankAddress();

  std::string GetStreetAddress() override;
  void SetStreetAddress(const std::string& value) override;
  std::string GetOtherDesignation() override { return FOther_Designation; }
  void SetOtherDesignation(const std::string& value) override { FOther_Designation = value; }
  std::string GetCity() override { return FCity; }
  void SetCity(const std::string& value) override { FCity = value; }
  std::string GetState() override { return FState; }
  void SetState(const std::string& value) override { FState = value; }
  std::string GetPostCode() override { return FPostal_Code; }
  void SetPostCode(const std::string& value) override { FPostal_Code = value; }
  std::string GetCountry() override { return FCountry; }
  void SetCountry(const std::string& value) override { FCountry = value; }
  std::string GetAddressType() override { return FAddress_Type; }
  void SetAddressType(const std::string& value) override { FAddress_Type = value; }
  std::string GetOtherGeographicDesignation() override { return FOGD; }
  void SetOtherGeographicDesignation(const std::string& value) override { FOGD = value; }
  std::string GetCounty() override { return FCounty; }
  void SetCounty(const std::string& value) override { FCounty = value; }
  std::string GetCensusTract() override { return FCensus_Tract; }
  void SetCensusTract(const std::string& value) override { FCensus_Tract = value; }
  TRef<IHL7SAD> GetStreetAddressEx() override { return FStreet_Address; }
  // Copies the three parts (AssignSAD); null empties them.
  void SetStreetAddressEx(const TRef<IHL7SAD>& value) override;

 private:
  TRef<IHL7SAD> FStreet_Address;
  std::string FOther_Designation;
  std::string FCity;
  std::string FState;
  std::string FPostal_Code;
  std::string FCountry;
  std::string FAddress_Type;
  std::string FOGD;
  std::string FCounty;
  std::string FCensus_Tract;
};

}  // namespace halyard
