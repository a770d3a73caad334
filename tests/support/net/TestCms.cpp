// The fake servers' CMS side.
#include "support/net/TestCms.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace halyard::testnet {

namespace {

// Frees the whole chain. In the base64 helpers the one handle owns both the filter and the memory
// BIO pushed beneath it, so BIO_free alone would leak the latter.
struct TBioChainFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct TCmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
using TBio = std::unique_ptr<BIO, TBioChainFree>;
using TCms = std::unique_ptr<CMS_ContentInfo, TCmsFree>;

std::string Drain(BIO* bio) {
  std::string out;
  char buffer[4096];
  int got = 0;
  while ((got = BIO_read(bio, buffer, sizeof buffer)) > 0) out.append(buffer, got);
  return out;
}

// The filter decodes while Drain reads through it. With NO_NL the text has to be one unbroken line
// of base64, the form ToBase64 writes.
std::string FromBase64(const std::string& text) {
  TBio b64(BIO_new(BIO_f_base64()));
  BIO_set_flags(b64.get(), BIO_FLAGS_BASE64_NO_NL);
  BIO* source = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  BIO_push(b64.get(), source);
  return Drain(b64.get());
}

std::string ToBase64(const std::string& bytes) {
  TBio b64(BIO_new(BIO_f_base64()));
  BIO_set_flags(b64.get(), BIO_FLAGS_BASE64_NO_NL);
  BIO* sink = BIO_new(BIO_s_mem());
  BIO_push(b64.get(), sink);
  // Base64 works in groups of three bytes, so an incomplete last group waits in the filter until
  // the flush pads and writes it. Four bytes, for example, need the flush to give all eight
  // characters.
  BIO_write(b64.get(), bytes.data(), static_cast<int>(bytes.size()));
  (void)BIO_flush(b64.get());
  // Reads from the sink itself, because a read through the filter would decode the text again.
  return Drain(sink);
}

TCms ParseDer(const std::string& der) {
  TBio in(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
  return TCms(d2i_CMS_bio(in.get(), nullptr));
}

std::string Der(CMS_ContentInfo* cms) {
  TBio out(BIO_new(BIO_s_mem()));
  if (i2d_CMS_bio(out.get(), cms) != 1) return std::string();
  return Drain(out.get());
}

}  // namespace

std::string CmsOpen(const std::string& base64Der, const TTestCert& recipient,
                    std::string& signerName) {
  signerName.clear();
  TCms signedData = ParseDer(FromBase64(base64Der));
  if (!signedData) return std::string();
  TBio content(BIO_new(BIO_s_mem()));
  // Checks the signature with the certificate carried in the message and builds no chain for it. A
  // caller that expects a certain signer has to compare signerName.
  if (CMS_verify(signedData.get(), nullptr, nullptr, nullptr, content.get(),
                 CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
    return std::string();
  STACK_OF(X509)* signers = CMS_get0_signers(signedData.get());
  if (signers && sk_X509_num(signers) > 0) {
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(sk_X509_value(signers, 0)), NID_commonName,
                              name, sizeof name);
    signerName = name;
  }
  // Frees the stack alone, since the certificates in it belong to signedData.
  sk_X509_free(signers);
  // The signed content is itself DER, the envelope. If it fails to parse or decrypt from here on,
  // the result is empty but signerName stays set.
  TCms enveloped = ParseDer(Drain(content.get()));
  if (!enveloped) return std::string();
  TBio plain(BIO_new(BIO_s_mem()));
  if (CMS_decrypt(enveloped.get(), recipient.Key.get(), recipient.Cert.get(), nullptr, plain.get(),
                  CMS_BINARY) != 1)
    return std::string();
  return Drain(plain.get());
}

std::string CmsSeal(const std::string& plain, const TTestCert& recipient, const TTestCert& signer) {
  struct TStackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
  };
  std::unique_ptr<STACK_OF(X509), TStackFree> recipients(sk_X509_new_null());
  sk_X509_push(recipients.get(), recipient.Cert.get());
  TBio in(BIO_new_mem_buf(plain.data(), static_cast<int>(plain.size())));
  // Enveloped first and signed second, the order CmsOpen undoes. CMS_BINARY at both layers keeps
  // the bytes as given, where OpenSSL would otherwise convert line ends.
  TCms enveloped(CMS_encrypt(recipients.get(), in.get(), EVP_aes_256_cbc(), CMS_BINARY));
  if (!enveloped) return std::string();
  const std::string envelope = Der(enveloped.get());
  TBio inner(BIO_new_mem_buf(envelope.data(), static_cast<int>(envelope.size())));
  TCms signedData(
      CMS_sign(signer.Cert.get(), signer.Key.get(), nullptr, inner.get(), CMS_BINARY));
  if (!signedData) return std::string();
  return ToBase64(Der(signedData.get()));
}

}  // namespace halyard::testnet
