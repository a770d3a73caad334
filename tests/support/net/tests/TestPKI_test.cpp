/*
 * Lets OpenSSL judge the shared test PKI and then uses its certificates in real TLS handshakes.
 * The first tests check certificate chains, the revocation list, the PKCS#12 bundles and the OCSP
 * responses by parsing and verifying them, with failures expected as exact error codes where a
 * chain must not verify. The last test runs the TLS wrapper in a thread of its own against an
 * OpenSSL client on a loopback connection. All tests borrow certificates from the one shared PKI,
 * so they free only the OpenSSL objects they make themselves.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <thread>

#include "TlsClient.h"
#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/TestPKI.h"
#include "support/net/TlsWrapper.h"

namespace halyard::testnet {
namespace {

// Verifies `leaf` with the PKI's root (and `untrusted` issuers) for `host`; the error code or
// X509_V_OK.
int VerifyFor(const TTestCert& leaf, std::vector<const TTestCert*> untrusted, const char* host,
              X509_CRL* crl = nullptr) {
  const TTestPKI& pki = TTestPKI::Shared();
  X509_STORE* store = X509_STORE_new();
  // The store takes a reference of its own, so freeing it later leaves the PKI's root alone.
  X509_STORE_add_cert(store, pki.Root().Cert.get());
  if (crl != nullptr) {
    X509_STORE_add_crl(store, crl);
    // With this flag the leaf must be covered by a CRL, and a missing one is an error; so it is
    // set only when a CRL is given.
    X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK);
  }
  // Holds borrowed pointers: it is freed with sk_X509_free, which leaves the certificates
  // themselves alone. These issuers help to build the chain but are not trusted.
  STACK_OF(X509)* chain = sk_X509_new_null();
  for (const TTestCert* cert : untrusted) sk_X509_push(chain, cert->Cert.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, leaf.Cert.get(), chain);
  // Without a host the name is not checked, as for the client certificate.
  if (host != nullptr) X509_VERIFY_PARAM_set1_host(X509_STORE_CTX_get0_param(context), host, 0);
  int result = X509_verify_cert(context) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context);
  // The context refers to the store and the chain, so it is freed before them.
  X509_STORE_CTX_free(context);
  sk_X509_free(chain);
  X509_STORE_free(store);
  return result;
}

TEST(TestPKI, CertificatesVerifyOrFailAsNamed) {
  const TTestPKI& pki = TTestPKI::Shared();
  const TTestCert* intermediate = &pki.Intermediate();
  // The expected codes tell similar failures apart. With an issuer missing, the chain stops before
  // a root; with the unknown root supplied, it is complete but ends in a self-signed certificate
  // that the store doesn't hold; a self-signed leaf fails at depth zero.
  struct Case {
    const char* Name;
    const TTestCert& Leaf;
    std::vector<const TTestCert*> Untrusted;
    const char* Host;
    int Result;
  } cases[] = {
      {"server", pki.Server(), {intermediate}, "localhost", X509_V_OK},
      {"client", pki.Client(), {intermediate}, nullptr, X509_V_OK},
      {"server without its intermediate", pki.Server(), {}, "localhost",
       X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
      {"expired", pki.Expired(), {intermediate}, "localhost", X509_V_ERR_CERT_HAS_EXPIRED},
      {"not yet valid", pki.NotYetValid(), {intermediate}, "localhost", X509_V_ERR_CERT_NOT_YET_VALID},
      {"wrong name", pki.WrongName(), {intermediate}, "localhost", X509_V_ERR_HOSTNAME_MISMATCH},
      {"unknown CA", pki.UnknownCAServer(), {&pki.UnknownRoot()}, "localhost",
       X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN},
      {"self-signed", pki.SelfSigned(), {}, "localhost", X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
      {"SHA-1 CA at the default level", pki.Sha1CAServer(), {&pki.Sha1CA()}, "localhost",
       X509_V_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(VerifyFor(c.Leaf, c.Untrusted, c.Host), c.Result)
        << X509_verify_cert_error_string(VerifyFor(c.Leaf, c.Untrusted, c.Host));
  }
  // The SHA-1 signature is really SHA-1.
  EXPECT_EQ(X509_get_signature_nid(pki.Sha1CA().Cert.get()), NID_ecdsa_with_SHA1);
  EXPECT_EQ(X509_get_signature_nid(pki.Server().Cert.get()), NID_ecdsa_with_SHA256);
  // Names: localhost and both loopback addresses.
  for (const char* ip : {"127.0.0.1", "::1"})
    EXPECT_EQ(X509_check_ip_asc(pki.Server().Cert.get(), ip, 0), 1) << ip;
}

TEST(TestPKI, CrlListsTheRevokedCertificate) {
  const TTestPKI& pki = TTestPKI::Shared();
  // d2i moves the pointer it is given past the bytes it read, so it gets a local one.
  const auto* der = reinterpret_cast<const unsigned char*>(pki.IntermediateCrlDer().data());
  X509_CRL* crl = d2i_X509_CRL(nullptr, &der, static_cast<long>(pki.IntermediateCrlDer().size()));
  ASSERT_NE(crl, nullptr);
  // The list must be signed with the intermediate's own key, as the intermediate issued the
  // certificates it covers.
  EXPECT_EQ(X509_CRL_verify(crl, X509_get0_pubkey(pki.Intermediate().Cert.get())), 1);
  X509_REVOKED* entry = nullptr;
  // 1 means listed as revoked and 0 not listed. The entry belongs to the CRL and is not freed.
  EXPECT_EQ(X509_CRL_get0_by_cert(crl, &entry, pki.Revoked().Cert.get()), 1);
  EXPECT_EQ(X509_CRL_get0_by_cert(crl, &entry, pki.Server().Cert.get()), 0);
  X509_CRL_free(crl);
  EXPECT_NE(pki.IntermediateCrlPem().find("BEGIN X509 CRL"), std::string::npos);
  EXPECT_FALSE(pki.RootCrlDer().empty());
}

TEST(TestPKI, Pkcs12InBothCiphersOpensWithThePassword) {
  const TTestPKI& pki = TTestPKI::Shared();
  // RC2 is in OpenSSL's legacy provider, without which the second bundle could not be decrypted.
  ASSERT_TRUE(LoadLegacyProvider());
  for (TPkcs12Cipher cipher : {TPkcs12Cipher::AES256, TPkcs12Cipher::LegacyRC2And3DES}) {
    SCOPED_TRACE(cipher == TPkcs12Cipher::AES256 ? "AES" : "legacy");
    std::string bytes = pki.Pkcs12(cipher, TTestPKI::kPkcs12Password);
    const auto* der = reinterpret_cast<const unsigned char*>(bytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &der, static_cast<long>(bytes.size()));
    ASSERT_NE(p12, nullptr);
    // The length -1 makes OpenSSL measure the password itself.
    EXPECT_EQ(PKCS12_verify_mac(p12, "wrong", -1), 0);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cas = nullptr;
    // Parsing hands over the key, the certificate and the stack with its contents, so all are
    // freed below, the stack with sk_X509_pop_free.
    ASSERT_EQ(PKCS12_parse(p12, TTestPKI::kPkcs12Password, &key, &cert, &cas), 1) << OpenSslErrors();
    EXPECT_EQ(CommonName(cert), "Halyard Test Client");
    EXPECT_EQ(X509_check_private_key(cert, key), 1);
    // The two further certificates in the bundle, beside the client's own.
    EXPECT_EQ(sk_X509_num(cas), 2);
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(cas, X509_free);
    PKCS12_free(p12);
  }
  for (const char* file : {"client-aes.p12", "client-legacy.p12", "server.pem", "server.key",
                           "server-chain.pem", "intermediate.crl", "ocsp-good.der"})
    EXPECT_TRUE(std::filesystem::exists(pki.File(file))) << file;
}

TEST(TestPKI, OcspResponsesSayWhatTheyAreNamedFor) {
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    TOcspCase Which;
    int Status;   // expected certificate status, -1 when the response must not verify
    int Certs;    // certificates embedded
  } cases[] = {
      {TOcspCase::Good, V_OCSP_CERTSTATUS_GOOD, 2},
      {TOcspCase::Revoked, V_OCSP_CERTSTATUS_REVOKED, 2},
      {TOcspCase::Unknown, V_OCSP_CERTSTATUS_UNKNOWN, 2},
      {TOcspCase::BadSignature, -1, 2},
      {TOcspCase::NoEmbeddedCerts, V_OCSP_CERTSTATUS_GOOD, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Which));
    const std::string& bytes = pki.OcspResponse(c.Which);
    const auto* der = reinterpret_cast<const unsigned char*>(bytes.data());
    OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &der, static_cast<long>(bytes.size()));
    ASSERT_NE(response, nullptr);
    OCSP_BASICRESP* basic = OCSP_response_get1_basic(response);
    ASSERT_NE(basic, nullptr);
    // sk_X509_num gives -1 for a missing stack, which is how a response without certificates may
    // appear; max turns that into 0.
    EXPECT_EQ(std::max(0, sk_X509_num(OCSP_resp_get0_certs(basic))), c.Certs);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, pki.Root().Cert.get());
    STACK_OF(X509)* extra = sk_X509_new_null();
    // The response without embedded certificates can be verified only if its signer is found here.
    sk_X509_push(extra, pki.Intermediate().Cert.get());
    sk_X509_push(extra, pki.OcspResponder().Cert.get());
    int verified = OCSP_basic_verify(basic, extra, store, 0);
    // A failed verification leaves entries in the thread's error queue, where later OpenSSL calls
    // would find them.
    ERR_clear_error();
    if (c.Status < 0) {
      // Failure may be 0 or negative, so anything but 1 will do.
      EXPECT_NE(verified, 1);
    } else {
      EXPECT_EQ(verified, 1);
      const TTestCert& subject = c.Which == TOcspCase::Revoked ? pki.Revoked() : pki.Server();
      // The lookup compares the hash algorithm as well as the hashes and the serial number, so the
      // responses must name their certificates with SHA-1 too.
      OCSP_CERTID* id = OCSP_cert_to_id(EVP_sha1(), subject.Cert.get(), pki.Intermediate().Cert.get());
      // -2 is no expected status, so a lookup that sets nothing cannot pass for a match.
      int status = -2, reason = 0;
      ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
      // The times point into the basic response and are not freed here.
      EXPECT_EQ(OCSP_resp_find_status(basic, id, &status, &reason, &revoked, &thisUpdate, &nextUpdate), 1);
      EXPECT_EQ(status, c.Status);
      OCSP_CERTID_free(id);
    }
    sk_X509_free(extra);
    X509_STORE_free(store);
    OCSP_BASICRESP_free(basic);
    OCSP_RESPONSE_free(response);
  }
}

// The TLS wrapper against OpenSSL's client: chain, SNI, client chain, staple and version.
TEST(TlsWrapper, ServesTheChosenChainToOpenSslsClient) {
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    const char* Name;
    TTlsOptions Server;
    TTlsClientOptions Client;
    bool Handshakes;
    const char* Version;
  } cases[] = {
      {"TLS 1.3 with a client certificate and a staple",
       {nullptr, true, true, pki.OcspResponse(TOcspCase::Good), TLS1_3_VERSION},
       {"localhost", true, &pki.Client(), true, 0}, true, "TLSv1.3"},
      {"TLS 1.2 without a client certificate",
       {nullptr, true, true, "", TLS1_2_VERSION}, {"localhost", true, nullptr, false, 0}, true,
       "TLSv1.2"},
      {"expired server certificate", {&pki.Expired(), true, false, "", 0},
       {"localhost", true, nullptr, false, 0}, false, ""},
      {"missing intermediate", {nullptr, false, false, "", 0},
       {"localhost", true, nullptr, false, 0}, false, ""},
      {"wrong name", {&pki.WrongName(), true, false, "", 0},
       {"localhost", true, nullptr, false, 0}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoopbackListener listener;
    // Connecting before Accept works in one thread, because the kernel completes the connection
    // and queues it for the listener.
    TScopedFd clientFd = ConnectLoopback(listener.Port());
    TScopedFd accepted = listener.Accept(TestTimeouts::Short());
    // This check must come before the thread starts: leaving the test with a thread not joined
    // would end the process.
    ASSERT_TRUE(accepted.Valid());
    TTlsStream server(std::move(accepted), c.Server, TestTimeouts::Short());
    bool serverOk = false;
    // Both ends must take part in the handshake at once, so the server's runs in a thread.
    std::thread serverSide([&] {
      serverOk = server.Handshake();
      if (serverOk) {
        // The line keeps its line end: "hello\n" goes back as "echo hello\n", which ends the
        // client's ReadUntil.
        std::string line = server.ReadLine();
        server.WriteAll("echo " + line);
        server.CloseNotify();
      }
    });
    TTlsClient client(std::move(clientFd), c.Client);
    bool clientOk = client.Connect();
    if (clientOk) {
      client.Write("hello\n");
      EXPECT_EQ(client.ReadUntil("\n"), "echo hello\n");
    }
    // The thread writes serverOk and uses the server stream, so both are read only after the join.
    serverSide.join();
    EXPECT_EQ(clientOk, c.Handshakes) << client.Error();
    // A refused handshake has no session to look at; the empty Version in those cases is never
    // compared.
    if (!c.Handshakes) continue;
    EXPECT_TRUE(serverOk) << server.Error();
    EXPECT_EQ(client.Version(), c.Version);
    EXPECT_EQ(server.ServerName(), "localhost");
    // The client's chain arrives leaf first and without the root. A client without a certificate
    // still completes the handshake and leaves the chain empty.
    if (c.Client.ClientCert != nullptr)
      EXPECT_EQ(server.ClientChain(),
                (std::vector<std::string>{"Halyard Test Client", "Halyard Test Intermediate CA"}));
    else
      EXPECT_TRUE(server.ClientChain().empty());
    // This holds without a staple too: in the TLS 1.2 case both strings are empty and StapleSent
    // must be false.
    EXPECT_EQ(client.Staple(), c.Server.OcspStaple);
    EXPECT_EQ(server.StapleSent(), !c.Server.OcspStaple.empty());
  }
}

}  // namespace
}  // namespace halyard::testnet
