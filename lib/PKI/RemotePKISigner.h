// The client of the signing service of the messaging server a practice is attached to: the
// server holds the practice's signing tokens, lists them ("tokenlist"), signs result messages with
// the token the user chose ("signmessage") and loads a site's PKCS#12 file ("importlocationcert").
// The service speaks XML over HTTPS at the server's address and port under "/rest/medicare/pki/";
// pass phrases travel radix-armoured inside the TLS connection, never over plain HTTP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "core/ebPopupIntf.h"

namespace halyard {

inline constexpr const char* kRemotePKIServicePath = "/rest/medicare/pki/";
inline constexpr const char* kUnableToCommunicate = "Unable to communicate with server.";
inline constexpr const char* kNoResponseNode = "No response node";
inline constexpr const char* kNoSignedMessage = "No signed message in response";
inline constexpr const char* kSelectPKIToken = "Select PKI Token";
inline constexpr const char* kNoPickList = "No pick list is available";

class IRemotePKISigner : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{34B34693-FF64-4CE1-AAB0-04DB88875CD2}";
  // Raises Exception with the service's text when it does not answer "OK".
  virtual void ImportLocationP12Cert(const std::vector<std::uint8_t>& derEncodedP12,
                                     const std::string& password) = 0;
  // Raises EHL7EncryptionError with the service's text when it does not answer "OK", and
  // "No signed message in response" when an "OK" reply holds no message.
  virtual void SignMessage(const std::string& message, const std::string& messageType,
                           const std::string& tokenLabel, const std::string& serialNumber,
                           const std::string& password, std::string& signedMessage) = 0;
  // A remembered token (serial number and pass phrase given) still listed is taken without a
  // prompt; otherwise the user picks a token and gives its pass phrase. False when the user
  // cancels; the values are then as they were (the pass phrase prompt may have changed the
  // token's three names).
  virtual bool Login(std::string& tokenLabel, std::string& serialNumber, std::string& password,
                     std::string& displayName) = 0;
};

class TRemotePKISigner : public TebInterfacedObject, public virtual IRemotePKISigner {
 public:
  TRemotePKISigner(std::string hostIPAddress, int port);

  void ImportLocationP12Cert(const std::vector<std::uint8_t>& derEncodedP12,
                             const std::string& password) override;
  void SignMessage(const std::string& message, const std::string& messageType,
                   const std::string& tokenLabel, const std::string& serialNumber,
                   const std::string& password, std::string& signedMessage) override;
  bool Login(std::string& tokenLabel, std::string& serialNumber, std::string& password,
             std::string& displayName) override;

  // The pick list Login offers the tokens in; null: the framework's.
  void SetPopup(const TRef<IebPopup>& popup) { FPopup = popup; }
  // The service address of `operation`.
  std::string ServiceUrl(const std::string& operation) const;

 private:
  // The reply body of a POST to `operation`.
  std::string Post(const std::string& operation, const std::string& body) const;

  std::string FIPAddress;
  int FPort;
  TRef<IebPopup> FPopup;
};

TRef<IRemotePKISigner> CreateRemotePKISigner(const std::string& hostIPAddress, int port);

// The request and reply forms, for the client and its tests.
std::string RemoteSignRequest(const std::string& message, const std::string& messageType,
                              const std::string& tokenLabel, const std::string& serialNumber,
                              const std::string& password);
std::string RemoteImportRequest(const std::vector<std::uint8_t>& derEncodedP12,
                                const std::string& password);
// The signed message of a sign reply (raises as SignMessage does).
std::string ReadRemoteSignReply(const std::string& reply);
// Raises as ImportLocationP12Cert does unless the reply says "OK".
void ReadRemoteImportReply(const std::string& reply);

struct TRemotePKIToken {
  std::string DisplayName;
  std::string SerialNumber;
  std::string Label;
};
// The tokens of a token list, in document order.
std::vector<TRemotePKIToken> ReadRemoteTokenList(const std::string& reply);

}  // namespace halyard
