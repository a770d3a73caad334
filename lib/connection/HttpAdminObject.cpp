/*
 * Turns each administration call into one request to THL7HTTPAdminClient, addressed by the host,
 * port and path fixed at construction. The key registration calls go through UploadKey, which puts
 * the names in the query and the key in the body; the other calls go to the client directly. Http
 * supplies the transport for each request: the one given at construction, or else a new one. Keys
 * and names are not cached, so asking twice sends two requests. The one piece of state that
 * changes after construction is the Unicode flag, which Active updates.
 */
#include "connection/HttpAdminObject.h"

#include <utility>

#include "config/ServerTransportTLS.h"
#include "connection/HL7HTTPAdmin.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// These names carry their own leading ampersand because UploadKey appends them straight after the
// METHOD argument.
constexpr const char* kKeyNameArg = "&KEYNAME=";
constexpr const char* kClientNameArg = "&CLIENTNAME=";
constexpr const char* kPhoneNumberArg = "&PHONENUMBER=";
// PKI registration has no key text to upload, so this fixed body is sent in its place.
constexpr const char* kPKIKeyBody = "Dummy";
constexpr const char* kPracticeBody = "DUMMY";
constexpr const char* kAdminOK = "OK";

}  // namespace

// The path comes before the port here, while the client calls below take the port before the path.
THttpAdminObject::THttpAdminObject(std::string host, std::string path, std::uint16_t port,
                                   std::string description, TRef<IHttpComs> httpComs)
    : FHost(std::move(host)),
      FPort(port),
      FPath(std::move(path)),
      FDescription(std::move(description)),
      FHttp(std::move(httpComs)) {}

// The fallback transport is not stored in FHttp, so a request made without a given transport
// leaves nothing behind for the next one.
TRef<IHttpComs> THttpAdminObject::Http() const {
  return FHttp ? FHttp : CreateHttpComs(false);
}

// The method word goes into the query as it stands, so callers must pass a literal that needs no
// encoding. The other values are encoded so that a separator inside one cannot start a new
// argument: the key name "A&B" becomes "&KEYNAME=A%26B".
std::string THttpAdminObject::UploadKey(const char* method, const std::string& keyName,
                                        const std::string& registrantName,
                                        const std::string& contactPhoneNumber,
                                        const std::string& body) {
  const std::string query = std::string("METHOD=") + method + kKeyNameArg + URLEncode(keyName) +
                            kClientNameArg + URLEncode(registrantName) + kPhoneNumberArg +
                            URLEncode(contactPhoneNumber);
  return THL7HTTPAdminClient::UploadClientKey(FHost, FPort, FPath, query, body, Http());
}

// The public key is the second argument here but the last one of UploadKey. All of them are
// strings, so a swapped pair would still compile.
std::string THttpAdminObject::RegisterGNUPGKey(const std::string& keyName,
                                               const std::string& publicKey,
                                               const std::string& registrantName,
                                               const std::string& contactPhoneNumber) {
  return UploadKey("GNUPG_KEY_UPLOAD", keyName, registrantName, contactPhoneNumber, publicKey);
}

bool THttpAdminObject::Active() {
  // The flag goes in with its earlier value and is stored only after the call returns, so an
  // exception leaves the last known answer in place.
  bool unicodeAware = FUnicodeAware;
  const bool alive =
      THL7HTTPAdminClient::HTTPServerAlive(FDescription, FHost, FPort, FPath, Http(), unicodeAware);
  FUnicodeAware = unicodeAware;
  return alive;
}

// The client fills the name through a reference; if it writes nothing, the caller gets an empty
// string.
std::string THttpAdminObject::PublicKeyName_GNUPG() {
  std::string name;
  THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKeyname(FHost, FPort, FPath, name, Http());
  return name;
}

std::string THttpAdminObject::PublicKeyName_PGP() {
  std::string name;
  THL7HTTPAdminClient::RetrieveHTTPServerKeyname(FHost, FPort, FPath, name, Http());
  return name;
}

std::string THttpAdminObject::PublicKeyName_PKI() {
  std::string name;
  THL7HTTPAdminClient::RetrieveHTTPServerPKIKeyname(FHost, FPort, FPath, name, Http());
  return name;
}

std::string THttpAdminObject::PublicKey_GNUPG() {
  std::string key;
  THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKey(FHost, FPort, FPath, key, Http());
  return key;
}

// The fingerprint is the server's own reply text, not something computed here from the key that
// PublicKey_GNUPG returns.
std::string THttpAdminObject::PublicKey_GNUPG_FingerPrint() {
  return THL7HTTPAdminClient::GenericAdminMethod(FHost, FPort, FPath,
                                                 "METHOD=SERVER_GNUPG_FINGERPRINT", "", Http());
}

std::string THttpAdminObject::PublicKey_PGP() {
  std::string key;
  THL7HTTPAdminClient::RetrieveHTTPServerKey(FHost, FPort, FPath, key, Http());
  return key;
}

std::string THttpAdminObject::PublicKey_PGP_FingerPrint() {
  return THL7HTTPAdminClient::GenericAdminMethod(FHost, FPort, FPath,
                                                 "METHOD=SERVER_PGP_FINGERPRINT", "", Http());
}

// Differs from RegisterGNUPGKey only in the method word, which tells the server which kind of key
// the body holds.
std::string THttpAdminObject::RegisterPGPKey(const std::string& keyName,
                                             const std::string& publicKey,
                                             const std::string& registrantName,
                                             const std::string& contactPhoneNumber) {
  return UploadKey("CLIENT_KEY_UPLOAD", keyName, registrantName, contactPhoneNumber, publicKey);
}

std::string THttpAdminObject::RegisterPKIKey(const std::string& keyName,
                                             const std::string& registrantName,
                                             const std::string& contactPhoneNumber) {
  return UploadKey("REGISTER_PKI_KEY", keyName, registrantName, contactPhoneNumber, kPKIKeyBody);
}

// True only when the reply is exactly "OK"; another reply, even "ok", counts as a refusal.
bool THttpAdminObject::SetupConnectionForPractice(const std::string& namespaceID,
                                                  const std::string& universalID,
                                                  const std::string& universalIDType,
                                                  std::int32_t version,
                                                  const TRef<IHL7HD>& /*certificateAuthority*/) {
  // For namespace "Clinic", universal ID "123", type "ISO" and version 2 this gives
  // "METHOD=OK_TO_SEND_ORU&UniversalID=123&UniversalIDType=ISO&NameSpaceID=Clinic&Version=2".
  const std::string query = "METHOD=OK_TO_SEND_ORU&UniversalID=" + URLEncode(universalID) +
                            "&UniversalIDType=" + URLEncode(universalIDType) +
                            "&NameSpaceID=" + URLEncode(namespaceID) +
                            "&Version=" + IntToStr(version);
  return THL7HTTPAdminClient::GenericAdminMethod(FHost, FPort, FPath, query, kPracticeBody,
                                                 Http()) == kAdminOK;
}

std::string THttpAdminObject::TLS_Hostname(bool option) {
  // The interface has only a bool, so no more than two instances can be asked for through it.
  const TTLSServerInstance instance =
      option ? TTLSServerInstance::tsiQDC : TTLSServerInstance::tsiQDS;
  return THL7HTTPAdminClient::TLS_Hostname(FHost, FPort, FPath, Http(), instance);
}

}  // namespace halyard
