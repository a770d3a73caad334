// The S/MIME operations of the PKI service belong to the message engine; until it is wired in,
// each raises ENotSupportedException "Not supported" after clearing its output arguments.
#include "PKI/PKIService.h"
#include "PKI/SystemPKI.h"
#include "core/Exception.h"

namespace halyard {

namespace {

[[noreturn]] void NotYetSupported() {
  throw ENotSupportedException(kPKINotSupported);
}

}  // namespace

std::string TPKIService::DecryptMessage(const std::string&, TStringList&, TPKI_Options) {
  NotYetSupported();
}
std::string TPKIService::EncryptMessage(const std::string&, const TRef<IPKICertificate>&,
                                        const TRef<IPKICertificate>&) {
  NotYetSupported();
}
std::string TPKIService::MimeEncode(const TRef<IPKIMimeMessage>&) {
  NotYetSupported();
}
TRef<IPKIMimeMessage> TPKIService::NewMimeMessage() {
  NotYetSupported();
}
TPKIBytes TPKIService::EncryptMessage(const TPKIBytes&, const TRef<IPKICertificates>&,
                                      const TRef<IPKICertificate>&) {
  NotYetSupported();
}
std::string TPKIService::EncryptMessage(const std::string&, const TRef<IPKICertificates>&,
                                        const TRef<IPKICertificate>&) {
  NotYetSupported();
}
std::string TPKIService::EncryptString(const std::string&, const std::string&,
                                       const std::string&) {
  NotYetSupported();
}
std::string TPKIService::EncryptString(const std::string&, const TStringList&,
                                       const std::string&) {
  NotYetSupported();
}
void TPKIService::DecodeSignedString() {
  NotYetSupported();
}
void TPKIService::MimeDecode(const std::string&, TRef<IPKIMimeResult>& result) {
  result = nullptr;
  NotYetSupported();
}
std::string TPKIService::SignDetachedString(const std::string&, const TRef<IPKICertificate>&) {
  NotYetSupported();
}
TPKIBytes TPKIService::SignDetached(const TPKIBytes&, const TRef<IPKICertificate>&) {
  NotYetSupported();
}
std::string TPKIService::SignMessage(const std::string&, const TRef<IPKICertificate>&) {
  NotYetSupported();
}
TPKIBytes TPKIService::SignMessage(const TPKIBytes&, const TRef<IPKICertificate>&) {
  NotYetSupported();
}
void TPKIService::SignatureCheck(const TPKIBytes&, const TPKIBytes&, TStringList& attributes) {
  attributes.Clear();
  NotYetSupported();
}
bool TPKIService::SignatureOK(const TPKIBytes&, const TPKIBytes&, TRef<IPKICertificate>& signer,
                              double& signingTime) {
  signer = nullptr;
  signingTime = 0;
  NotYetSupported();
}
void TPKIService::DecryptOutLookMessage(const std::string&, TRef<IPKIMimeResult>& result) {
  result = nullptr;
  NotYetSupported();
}
std::string TPKIService::DecryptString(const std::string&, TRef<IPKIName>& signer, bool,
                                       TPKI_Options) {
  signer = nullptr;
  NotYetSupported();
}
TPKIBytes TPKIService::DecryptString(const TPKIBytes&, TRef<IPKIName>& signer, bool,
                                     TPKI_Options) {
  signer = nullptr;
  NotYetSupported();
}
TPKIBytes TPKIService::EncryptString(const TPKIBytes&, const std::string&, const std::string&) {
  NotYetSupported();
}
TPKIBytes TPKIService::EncryptString(const TPKIBytes&, const TStringList&, const std::string&) {
  NotYetSupported();
}
TPKIBytes TPKIService::EncryptMessage(const TPKIBytes&, const TRef<IPKICertificate>&,
                                      const TRef<IPKICertificate>&) {
  NotYetSupported();
}

}  // namespace halyard
