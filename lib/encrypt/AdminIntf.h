// The administration requests an HTTP messaging server answers (alive check, its key names and
// keys, registration of the practice's keys). Implemented by the connection library; the
// encryption engines use it to learn a server's key.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7HD;

class IAdminInterface : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{03C4C6AD-71F9-4C49-9909-EAD376138D20}";
  virtual std::string RegisterGNUPGKey(const std::string& keyName, const std::string& publicKey,
                                       const std::string& registrantName,
                                       const std::string& contactPhoneNumber) = 0;
  virtual bool Active() = 0;
  virtual std::string PublicKeyName_GNUPG() = 0;
  virtual std::string PublicKeyName_PGP() = 0;
  virtual std::string PublicKeyName_PKI() = 0;
  virtual std::string PublicKey_GNUPG() = 0;
  virtual std::string PublicKey_GNUPG_FingerPrint() = 0;
  virtual std::string PublicKey_PGP() = 0;
  virtual std::string PublicKey_PGP_FingerPrint() = 0;
  virtual std::string RegisterPGPKey(const std::string& keyName, const std::string& publicKey,
                                     const std::string& registrantName,
                                     const std::string& contactPhoneNumber) = 0;
  virtual std::string RegisterPKIKey(const std::string& keyName, const std::string& registrantName,
                                     const std::string& contactPhoneNumber) = 0;
  // True exactly when the server answers "OK".
  virtual bool SetupConnectionForPractice(const std::string& namespaceID,
                                          const std::string& universalID,
                                          const std::string& universalIDType, std::int32_t version,
                                          const TRef<IHL7HD>& certificateAuthority) = 0;
  virtual std::string TLS_Hostname(bool option) = 0;
};

}  // namespace halyard
