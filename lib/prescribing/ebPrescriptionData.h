// The prescription record's shared building blocks: its error class and the Closing the Gap
// annotation the prescription writer gives an item marked for it.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// A prescription or item that cannot be built, read or written.
HALYARD_EXCEPTION_CLASS(EQDPrescriptionSerialisationException, EQDException);

// The 19 check letters of the annotation, indexed 0 to 18.
inline constexpr char kCTGCheckLetters[] = "BCDEFGHJKLMNPQRTWXY";

// "CTG", the sequence number in two digits and the check letter picked by the remainder after
// division by 19 of those two digits followed by the date as "ddmmyy". A sequence number outside
// 1 to 99 raises EQDPrescriptionSerialisationException.
std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate);

// The token of an electronic prescription and where it was sent.
class IPrescriptionToken : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E8BB7152-3E23-46BB-B28F-5F7C5AB87872}";
  // Takes the three texts of another token; a null source leaves this one as it is.
  virtual void Assign(const TRef<IPrescriptionToken>& ASource) = 0;
  // Takes "Token", "MobileNumber" and "EmailAddress", a missing member as empty; a null
  // object leaves the token as it is.
  virtual void Assign(const TRef<IJSONObject>& ASource) = 0;
  virtual std::string GetEmailAddress() = 0;
  virtual std::string GetToken() = 0;
  virtual std::string GetMobileNumber() = 0;
  virtual void SetEmailAddress(const std::string& value) = 0;
  // Stores the token trimmed.
  virtual void SetToken(const std::string& value) = 0;
  virtual void SetMobileNumber(const std::string& value) = 0;
};

class TPrescriptionToken : public TebInterfacedObject, public virtual IPrescriptionToken {
 public:
  static TRef<IPrescriptionToken> FromJSON(const TRef<IJSONObject>& AJSONObject);

  void Assign(const TRef<IPrescriptionToken>& ASource) override;
  void Assign(const TRef<IJSONObject>& ASource) override;
  std::string GetEmailAddress() override { return FEmailAddress; }
  std::string GetToken() override { return FToken; }
  std::string GetMobileNumber() override { return FMobileNumber; }
  void SetEmailAddress(const std::string& value) override { FEmailAddress = value; }
  void SetToken(const std::string& value) override;
  void SetMobileNumber(const std::string& value) override { FMobileNumber = value; }

 private:
  std::string FEmailAddress;
  std::string FMobileNumber;
  std::string FToken;
};

}  // namespace halyard
