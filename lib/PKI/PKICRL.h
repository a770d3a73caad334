// A certificate revocation list object over an OpenSSL X509_CRL, shared by reference count.
#pragma once

#include <memory>
#include <string>

#include "PKI/PKIObjects.h"

typedef struct X509_crl_st X509_CRL;

namespace halyard {

class TPKICRL : public TebInterfacedObject, public virtual IPKICRL {
 public:
  // Takes a reference to `crl`.
  explicit TPKICRL(X509_CRL* crl);
  ~TPKICRL() override;
  TPKICRL(const TPKICRL&) = delete;
  TPKICRL& operator=(const TPKICRL&) = delete;

  X509_CRL* Handle() const { return FCRL; }

  void* PsiObject() override { return nullptr; }
  // The issuer in slash form.
  std::string Issuer() override;
  // "mmm dd hh:nn:ss yyyy GMT"; NextUpdate is empty when the list names none.
  std::string LastUpdate() override;
  std::string NextUpdate() override;
  // Digests of the list's encoding, lower-case hex pairs joined by ":".
  std::string FingerprintMD5() override;
  std::string FingerprintSHA1() override;
  // One "<serial> (<revocation date>)" line per entry in the list's own order, joined by CR LF.
  std::string RevokedSerialNo() override;
  // The issuer's common name and e-mail address.
  std::string CommonName() override;
  std::string EMail_Address() override;
  // The display lines, built once by BuildValueList.
  void ValueList(TStringList& list) override;

  // "Issuer", "Last Update", "Next Update" and the two fingerprints set by name, then one
  // "Revoked Serial#=<serial> (<date>)" line per entry, from the last entry to the first.
  virtual void BuildValueList(TStringList& list);

 private:
  std::string Fingerprint(const char* digest);
  // The entries in the order of the encoding. OpenSSL sorts the entries of a list in place on
  // its first look-up by serial, so the order is read from the encoded bytes.
  const std::vector<std::string>& RevokedEntries();

  X509_CRL* FCRL;
  TRef<TPKINameManager> FName;
  std::unique_ptr<std::vector<std::string>> FRevoked;
  std::unique_ptr<TStringList> FValueList;
};

}  // namespace halyard
