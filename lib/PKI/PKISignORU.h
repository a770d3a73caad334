// The message signer: signatures of result (ORU) and order (ORM) messages carried in OBX
// segments, their checks, and the signature OBX rewritten for display.
#pragma once

#include <string>
#include <vector>

#include "PKI/PKIObjects.h"
#include "core/ebInterface.h"

namespace halyard {

class IMESSAGE_ORM;
class IMESSAGE_ORX;
class THL7ComboBase;
class THL7Translator;

inline constexpr const char* kPKISignerNil = "PKI signer is nil";
inline constexpr const char* kPKISigningFailed = "PKI Signing Failed";
inline constexpr const char* kUnknownSigner = "Unknown signer";
inline constexpr const char* kPatientMismatch = " (patient mismatch)";
inline constexpr const char* kUnhandledORMType = "Unhandled ORM Type";
inline constexpr const char* kNewORMTypeUnhandled = "New ORM type - unhandled";
inline constexpr const char* kSignatureHeader = "SIGNATURE_HEADER";

// What a check found besides its verdict: which OBX stand after the signature OBX and are so not
// covered by it (segment indexes of the checked message, or indexes of the access object's OBX
// list for the IMESSAGE_ORX form), for the renderers to mark.
struct TPKISignatureCheck {
  bool Valid = false;
  std::string SignersName;
  std::vector<int> UnsignedOBX;
};

class IPKISignature : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B19B4A64-ED5F-4495-86BA-CA89C9E0449A}";
  virtual bool CheckPKISignature(const TRef<IMESSAGE_ORX>& message, std::string& signersName) = 0;
  virtual bool CheckPKISignature(THL7ComboBase& hl7Combo, std::string& signersName) = 0;
  virtual bool CheckPKISignature(THL7Translator& translator, std::string& signersName) = 0;
  virtual void ProcessORM(const TRef<IMESSAGE_ORM>& orm) = 0;
  virtual void ProcessORX(const TRef<IMESSAGE_ORX>& orx) = 0;
  virtual std::string SignORMMessage(THL7ComboBase& hl7Combo, bool& wasSigned,
                                     TSignatureType signatureType,
                                     const TRef<IPKICertificate>& pkiCertificate) = 0;
  virtual std::string SignORUMessage(THL7ComboBase& hl7Combo, bool& wasSigned,
                                     TSignatureType signatureType,
                                     const TRef<IPKICertificate>& pkiCertificate) = 0;
  // The checks with what they found (the Boolean forms above give only the verdict and name).
  virtual bool CheckPKISignature(THL7Translator& translator, TPKISignatureCheck& result) = 0;
  virtual bool CheckPKISignature(const TRef<IMESSAGE_ORX>& message, TPKISignatureCheck& result) = 0;
  virtual bool CheckORMPKISignature(const TRef<IMESSAGE_ORM>& message, int orderIndex,
                                    std::string& signersName) = 0;
};

// The signer registered by the start-up procedure "PKISignORU" (priority 90); raises Exception
// "PKI signer is nil" before start-up and after shut-down.
TRef<IPKISignature> GetPKISigner();
// Registers the start-up and shut-down procedures; RegisterPKI calls it once per registration
// round (a running framework starts the signer at once).
void RegisterPKISigner();
// A new signer of its own, for tests.
TRef<IPKISignature> NewPKISigner();

}  // namespace halyard
