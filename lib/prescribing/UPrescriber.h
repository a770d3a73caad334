// The prescriber record (`TPrescriber`): the ten printed texts, their checks and their JSON
// object, which a prescription stores under "Prescriber".
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"
#include "prescribing/ebPrescriberIntf.h"

namespace halyard {

// The labels ValidationErrors names, in the order of the fields.
inline constexpr const char* kPrescriberGivenNameLabel = "Given Name";
inline constexpr const char* kPrescriberFamilyNameLabel = "Family Name";
inline constexpr const char* kPrescriberDegreeLabel = "Degree";
inline constexpr const char* kPrescriberNumberLabel = "Prescriber Number";
inline constexpr const char* kPrescriberPhoneNumberLabel = "Phone Number";
inline constexpr const char* kPrescriberAddressLabel = "Address";
inline constexpr const char* kPrescriberSuburbLabel = "Suburb";
inline constexpr const char* kPrescriberStateLabel = "State";
inline constexpr const char* kPrescriberPostcodeLabel = "Postcode";

class TPrescriber : public TebInterfacedObject, public virtual IPrescriber {
 public:
  TPrescriber() { Clear(); }

  // A new record read from `AJSONObject` (Assign); null gives an empty record.
  static TRef<IPrescriber> FromJSON(const TRef<IJSONObject>& AJSONObject);

  std::string GetGivenName() override { return FGivenName; }
  void SetGivenName(const std::string& value) override { FGivenName = value; }
  std::string GetFamilyName() override { return FFamilyName; }
  void SetFamilyName(const std::string& value) override { FFamilyName = value; }
  std::string GetDegree() override { return FDegree; }
  void SetDegree(const std::string& value) override { FDegree = value; }
  std::string GetPrescriberNumber() override { return FPrescriberNumber; }
  void SetPrescriberNumber(const std::string& value) override { FPrescriberNumber = value; }
  std::string GetPhoneNumber() override { return FPhoneNumber; }
  void SetPhoneNumber(const std::string& value) override { FPhoneNumber = value; }
  std::string GetAddress() override { return FAddress; }
  void SetAddress(const std::string& value) override { FAddress = value; }
  std::string GetSuburb() override { return FSuburb; }
  void SetSuburb(const std::string& value) override { FSuburb = value; }
  std::string GetState() override { return FState; }
  void SetState(const std::string& value) override { FState = value; }
  std::string GetPostcode() override { return FPostcode; }
  void SetPostcode(const std::string& value) override { FPostcode = value; }
  std::string GetPracticeName() override { return FPracticeName; }
  void SetPracticeName(const std::string& value) override { FPracticeName = value; }

  // Leaves the practice name as it is.
  void Clear() override;
  void CopyFrom(const TRef<IPrescriber>& source) override;
  // "GivenName" … "PracticeName", all ten, empty ones as empty strings.
  TRef<IJSONObject> GetAsJSONObject() override;
  bool IsValid() override;
  // A member that is an array or an object raises the JSON layer's "type mismatch - read
  // string"; the fields before it are then already read. Null does nothing.
  void Assign(const TRef<IJSONObject>& source) override;
  std::string ValidationErrors() override;

 private:
  std::string FGivenName;
  std::string FFamilyName;
  std::string FDegree;
  std::string FPrescriberNumber;
  std::string FPhoneNumber;
  std::string FAddress;
  std::string FSuburb;
  std::string FState;
  std::string FPostcode;
  std::string FPracticeName;
};

}  // namespace halyard
