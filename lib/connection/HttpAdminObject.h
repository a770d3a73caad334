// The administration object of a messaging server: remembers where the server's administration
// service is and forwards each request (alive check, key names and keys, key registration,
// permission to send results, TLS host name) to the HTTP administration client.
#pragma once

#include <cstdint>
#include <string>

#include "connection/HL7HTTPClient.h"
#include "encrypt/AdminIntf.h"

namespace halyard {

class THttpAdminObject : public TebInterfacedObject, public virtual IAdminInterface {
 public:
  // A null `httpComs` makes each request use a plain pooled HTTP transport of its own.
  THttpAdminObject(std::string host, std::string path, std::uint16_t port, std::string description,
                   TRef<IHttpComs> httpComs);

  std::string RegisterGNUPGKey(const std::string& keyName, const std::string& publicKey,
                               const std::string& registrantName,
                               const std::string& contactPhoneNumber) override;
  // The server's Unicode awareness that the check reports is kept (UnicodeAware).
  bool Active() override;
  std::string PublicKeyName_GNUPG() override;
  std::string PublicKeyName_PGP() override;
  std::string PublicKeyName_PKI() override;
  std::string PublicKey_GNUPG() override;
  std::string PublicKey_GNUPG_FingerPrint() override;
  std::string PublicKey_PGP() override;
  std::string PublicKey_PGP_FingerPrint() override;
  std::string RegisterPGPKey(const std::string& keyName, const std::string& publicKey,
                             const std::string& registrantName,
                             const std::string& contactPhoneNumber) override;
  std::string RegisterPKIKey(const std::string& keyName, const std::string& registrantName,
                             const std::string& contactPhoneNumber) override;
  // The certificate authority is not sent.
  bool SetupConnectionForPractice(const std::string& namespaceID, const std::string& universalID,
                                  const std::string& universalIDType, std::int32_t version,
                                  const TRef<IHL7HD>& certificateAuthority) override;
  // The option picks the port instance by its ordinal: false "QDS", true "QDC".
  std::string TLS_Hostname(bool option) override;

  // False until Active has been asked.
  bool UnicodeAware() const { return FUnicodeAware; }

 private:
  TRef<IHttpComs> Http() const;
  std::string UploadKey(const char* method, const std::string& keyName,
                        const std::string& registrantName, const std::string& contactPhoneNumber,
                        const std::string& body);

  std::string FHost;
  std::uint16_t FPort;
  std::string FPath;
  std::string FDescription;
  TRef<IHttpComs> FHttp;
  bool FUnicodeAware = false;
};

}  // namespace halyard
