/*
 * Runs PKI operations that can recover once from a known obstacle, and feeds certificates into a
 * TLS storage. Deciphering and enciphering make a first attempt inside a try block; a handler
 * removes the obstacle by a PIN login or, for enciphering, a directory import, and the second
 * attempt runs outside the try, so its failure goes to the caller. Both hold the PKI lock from the
 * first attempt to the last. The CA copy instead collects plain values under the lock and fills
 * the storage afterwards.
 */
#include "PKI/PKICalls.h"

#include <functional>

#include "Ldap/hicLdapUtils.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIObjects.h"
#include "PKI/PassPhrasePrompt.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "util/ebCommon.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

constexpr const char* kCACopyFailed = "Failed to load X.509 cert subject = %s";
constexpr const char* kDirectoryFailed = "Error obtaining certificate (%s) from HIC LDAP server";

// Asks for the PIN of `token` (naming it `shownName`), logs in with it and forgets it.
void LogInAfterPrompt(const TRef<IPKIToken>& token, const std::string& shownName) {
  std::string pin = GetPassPhraseForKey(shownName);
  // Declared after `pin` and before Connect, so it is destroyed while the string still exists,
  // also when Connect raises.
  TWipeOnExit wipe(pin);
  token->Connect(pin);
}

// One deciphering call, and once more after logging in to the default key's token.
template <class T>
T DecryptWithLogIn(const T& input, std::string& signer, bool requireSignature,
                   std::vector<std::uint8_t>* signerCertificate) {
  // Both outputs are emptied before anything can raise, so a failed call cannot leave the signer
  // of an earlier message in them.
  signer.clear();
  if (signerCertificate) signerCertificate->clear();
  TRef<IPKI> pki = GetPKI();
  TPKILockBracket lock;
  auto attempt = [&] {
    TRef<IPKIName> name;
    T plain = pki->DecryptString(input, name, requireSignature, GetPKIConfig()->GetPKI_Options());
    signer = name ? name->CommonName() : std::string();
    // The certificate bytes are a field of TPKINameManager. With no name, or another
    // implementation of IPKIName, the cast gives null and the vector stays empty.
    auto* described = dynamic_cast<TPKINameManager*>(name.get());
    if (described && signerCertificate) *signerCertificate = described->derCertificateBytes;
    return plain;
  };
  try {
    return attempt();
  } catch (const EPKITokenNotLoggedin&) {
    TRef<IPKIToken> token = pki->TokenByName(GetPKIConfig()->GetPKI_DefaultKeyName());
    if (!token) throw;
    LogInAfterPrompt(token, token->ALabel());
  }
  // Outside the try block: a second EPKITokenNotLoggedin is not caught, so the user is prompted at
  // most once per call.
  return attempt();
}

}  // namespace

TPKIBytes PKIDecryptBytes(const TPKIBytes& input, std::string& signer, bool requireSignature,
                          std::vector<std::uint8_t>* signerCertificate) {
  return DecryptWithLogIn(input, signer, requireSignature, signerCertificate);
}

std::string PKIDecryptString(const std::string& input, std::string& signer,
                             bool requireSignature,
                             std::vector<std::uint8_t>* signerCertificate) {
  return DecryptWithLogIn(input, signer, requireSignature, signerCertificate);
}

// One obstacle is recovered per call. If the first attempt finds the token not logged in and the
// second finds the recipient's certificate missing, that second exception reaches the caller
// without a directory import.
TPKIBytes PKIEncryptBytes(const TPKIBytes& input, const std::string& recipient,
                          const std::string& signingKey) {
  TRef<IPKI> pki = GetPKI();
  TPKILockBracket lock;
  try {
    return pki->EncryptString(input, recipient, signingKey);
  } catch (const EPKITokenNotLoggedin&) {
    TRef<IPKIToken> token = pki->TokenByName(signingKey);
    if (!token) throw;
    LogInAfterPrompt(token, signingKey);
  } catch (const EPKIEncryptionCertificateNotFound&) {
    // The result needs no test, since a failed import is reported by an exception. The PKI lock is
    // still held here, so the lock taken around the imports is nested in this one.
    LoadCertificateFromLdap(recipient);
  }
  return pki->EncryptString(input, recipient, signingKey);
}

bool LoadCertificateFromLdap(const std::string& cn) {
  TRef<IPKI> pki = GetPKI();
  try {
    auto storage = MakeRef<TwltMemoryCertStorage>();
    {
      // The block destroys the directory object before the count is checked and the PKI lock is
      // taken.
      THicLdap directory;
      directory.GetCertificatesForCN(cn, storage.get());
    }
    // Finding 0, 1 or 3 certificates is refused alike. This exception is caught by the handler
    // below, so the caller sees the directory error, not "Not Found".
    if (storage->Count() != 2) throw Exception("Not Found");
    TPKILockBracket lock;
    for (int index = 0; index < 2; ++index)
      pki->ImportCertificateintoStore(storage->Certificates(index)->Handle(), 0);
  } catch (const Exception& e) {
    // Logging is optional: without a framework log the error is still raised.
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llError, "Error Obtaining Certificates for", cn);
      log->SendException(e, "LoadCertificateFromLdap", true);
    }
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kDirectoryFailed, {cn});
  }
  return true;
}

void AddDERCertificateToStorage(const std::vector<std::uint8_t>& der,
                                const TRef<IwltCertStorage>& storage) {
  std::unique_ptr<TX509Cert> certificate = storage->CreateCertificate();
  if (!certificate->LoadFromBuffer(
          std::string_view(reinterpret_cast<const char*>(der.data()), der.size())))
    throw Exception("The certificate's data cannot be read");
  storage->Add(*certificate, false);
}

void AddPKICACertificatesToStorage(const TRef<IwltCertStorage>& storage,
                                   const TRef<IPKICertificatesAccess>& source) {
  TRef<IPKICertificatesAccess> access = source ? source : TRef<IPKICertificatesAccess>(GetPKI());
  struct TCACopy {
    std::string Subject;
    std::vector<std::uint8_t> Der;
  };
  // Read under the PKI lock, added to the storage after it: the storage has its own lock.
  std::vector<TCACopy> copies;
  {
    TPKILockBracket lock;
    TRef<IPKICertificates> certificates = access->GetCertificates(TCertificateType::ctCA);
    // A null list counts as empty, so nothing is added and no error is raised.
    const int count = certificates ? certificates->Count() : 0;
    for (int index = 0; index < count; ++index) {
      TRef<IPKICertificate> certificate = certificates->GetCertificate(index);
      if (!certificate || certificate->IsCACertificate() != "Yes") continue;
      // Subject and DER are copied out as plain values, so no certificate object is needed once
      // the lock is released. The subject serves the log message.
      copies.push_back({certificate->Subject(), access->ExportCertificate(certificate)});
    }
  }
  for (const TCACopy& copy : copies) {
    // The try block is inside the loop, so one certificate that does not load does not stop those
    // after it.
    try {
      AddDERCertificateToStorage(copy.Der, storage);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(llError, kCACopyFailed, {copy.Subject}, e.Message());
    }
  }
}

}  // namespace halyard
