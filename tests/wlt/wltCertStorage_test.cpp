/*
 * Checks certificate storage against certificates from the shared test PKI, with OpenSSL called
 * directly in a few places as an independent measure. Most tests build a store that trusts the
 * test root, wrap a leaf and its issuers in a chain as a TLS peer would send it, and compare the
 * validity code and reason bits that come back. The validating calls receive only the leaf, which
 * finds its issuers through the chain it sits in, so that chain has to stay alive during the call.
 * Later tests cover copying, PKCS#12 loading, and replacing a store or certificate behind its
 * interface while other threads use it.
 */
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKIKeyring.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltCertStorage.h"

namespace halyard {
namespace {

using testnet::TTestCert;
using testnet::TTestPKI;

// The private key goes along by default. Tests that play the receiving side pass false, since a
// peer's certificate arrives without its key.
TX509Cert Plain(const TTestCert& c, bool withKey = true) {
  return TX509Cert(c.Cert.get(), withKey ? c.Key.get() : nullptr);
}

// The leaf as the TLS client receives it: a chain of the leaf and the issuers the server sent.
std::unique_ptr<TX509Chain> PeerChain(const TTestCert& leaf, std::vector<const TTestCert*> sent) {
  auto chain = std::make_unique<TX509Chain>();
  // The leaf must go in first and the issuers after it from the bottom up, because a chain accepts
  // only a certificate that continues it. The result of Add is not looked at here, so an issuer
  // given out of order would just be absent from the chain.
  chain->Add(Plain(leaf, false));
  for (const TTestCert* c : sent) chain->Add(Plain(*c, false));
  return chain;
}

// Trusts the root alone. Intermediates are left out on purpose: a leaf below one validates only if
// the chain brings the intermediate with it.
TRef<IwltCertStorage> RootStore() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(Plain(TTestPKI::Shared().Root(), false), false);
  return store;
}

// Each row fixes the validity code, the reason text and the log line together. The same server
// certificate gives cvOk with the intermediate sent and "Unknown CA" without it, which shows that
// the store does not fill the gap itself.
TEST(CertStorage, ServerValidationTableGivesValidityReasonsAndLine) {
  const TTestPKI& pki = TTestPKI::Shared();
  const TTestCert* mid = &pki.Intermediate();
  struct Case {
    const char* Name;
    const TTestCert& Leaf;
    std::vector<const TTestCert*> Sent;
    const char* Host;
    int Validity;
    const char* Reasons;
  } cases[] = {
      {"good", pki.Server(), {mid}, "localhost", cvOk, ""},
      {"good by address", pki.Server(), {mid}, "127.0.0.1", cvOk, ""},
      {"expired", pki.Expired(), {mid}, "localhost", cvInvalid, "Expired"},
      {"not yet valid", pki.NotYetValid(), {mid}, "localhost", cvInvalid, "Not Yet Valid"},
      {"wrong name", pki.WrongName(), {mid}, "localhost", cvInvalid, "Identity Mismatch"},
      {"unknown CA",
       pki.UnknownCAServer(),
       {&pki.UnknownRoot()},
       "localhost",
       cvInvalid,
       "Unknown CA"},
      {"intermediate not sent", pki.Server(), {}, "localhost", cvInvalid, "Unknown CA"},
      {"self-signed", pki.SelfSigned(), {}, "localhost", cvSelfSigned, "Unknown CA"},
      {"SHA-1 CA", pki.Sha1CAServer(), {&pki.Sha1CA()}, "localhost", cvOk, ""},
      // Revocation is never checked.
      {"revoked", pki.Revoked(), {mid}, "localhost", cvOk, ""},
  };
  // One store serves all rows, so a failed validation must leave nothing behind that changes the
  // next answer.
  TRef<IwltCertStorage> store = RootStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto chain = PeerChain(c.Leaf, c.Sent);
    const std::string host = c.Host;
    const bool isIP = host == "127.0.0.1";
    int validity = -1;
    // Both outputs start at values no row expects, -1 and all bits set. A call that forgot to
    // write one of them would fail the row instead of passing by luck.
    TSBCertificateValidityReasons reasons = 0xFFFFFFFF;
    store->TLS_ValidateForSSL(*chain->Certificates(0), isIP ? "" : host, isIP ? host : "", hrServer,
                              nullptr, true, false, 0, validity, reasons);
    EXPECT_EQ(validity, c.Validity);
    EXPECT_EQ(CertValidityReasonToStr(reasons), c.Reasons);
    const std::string line =
        X509ValidityLogParams(validity, reasons, chain->Certificates(0)->Handle()).Text();
    // rfind with position 0 can match only at the start of the line, so a result of 0 means that
    // the line begins with this text.
    EXPECT_EQ(line.rfind("X509 Validity \"" + CertValidityToStr(c.Validity) + "\" For Cert \"", 0),
              0u)
        << line;
    EXPECT_NE(line.find(std::string("Reason = [") + c.Reasons + "]"), std::string::npos) << line;
  }
}

// Pins kwltSecurityLevel from both sides with a bare OpenSSL verification: the SHA-1 chain passes
// at the constant and fails one level higher. Raising the constant by one would therefore break
// the "SHA-1 CA" row of the validation table.
TEST(CertStorage, SecurityLevelIsTheLowestAtWhichTheSha1CAVerifies) {
  const TTestPKI& pki = TTestPKI::Shared();
  auto verifyAt = [&](int level) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, pki.Root().Cert.get());
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    // The push takes no reference of its own, and sk_X509_free below releases the stack but not
    // its members. The certificate stays owned by the PKI; sk_X509_pop_free here would release it
    // too early.
    sk_X509_push(untrusted, pki.Sha1CA().Cert.get());
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, pki.Sha1CAServer().Cert.get(), untrusted);
    // The level is set after the init call because that call sets up the context's parameters
    // anew.
    X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(context), level);
    const bool ok = X509_verify_cert(context) == 1;
    // The context points at both the store and the stack, so it is freed before them.
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return ok;
  };
  EXPECT_TRUE(verifyAt(kwltSecurityLevel));
  EXPECT_FALSE(verifyAt(kwltSecurityLevel + 1));
}

// The low security level kept for the SHA-1 chains lets weak keys and MD5 through; the
// validation refuses them itself.
TEST(CertStorage, WeakKeysAndMD5SignaturesAreRefused) {
  // Every strength case brings its own leaf and issuer, made under the shared root, so trust is
  // never the reason for a refusal.
  const testnet::TStrengthCases strength = testnet::StrengthCases(TTestPKI::Shared().Root());
  TRef<IwltCertStorage> store = RootStore();
  for (const testnet::TStrengthCase& c : strength.Cases) {
    SCOPED_TRACE(c.Name);
    auto chain = PeerChain(*c.Leaf, {c.Issuer});
    int validity = -1;
    TSBCertificateValidityReasons reasons = 0xFFFFFFFF;
    store->TLS_Validate(*chain->Certificates(0), true, false, 0, validity, reasons);
    EXPECT_EQ(validity, c.Weak ? cvInvalid : cvOk);
    // The comparison is for equality, not for a bit being set: a weak case must report
    // vrWeakAlgorithm and nothing beside it.
    EXPECT_EQ(reasons, c.Weak ? vrWeakAlgorithm : 0u);
  }
}

// The validator is built on demand and kept until the contents change. The counter shows it: two
// validations of the empty store make 1 build, adding the root makes the next validation build
// number 2, and Clear leads to number 3.
TEST(CertStorage, ValidatorIsRebuiltOnlyAfterAChange) {
  const TTestPKI& pki = TTestPKI::Shared();
  auto store = MakeRef<TwltInternalMemoryCertStorage>();
  auto chain = PeerChain(pki.Server(), {&pki.Intermediate()});
  auto validate = [&] {
    int validity = -1;
    TSBCertificateValidityReasons reasons = 0;
    store->TLS_ValidateForSSL(*chain->Certificates(0), "localhost", "", hrServer, nullptr, true,
                              false, 0, validity, reasons);
    return std::make_pair(validity, reasons);
  };
  EXPECT_EQ(validate(), std::make_pair(int(cvInvalid), TSBCertificateValidityReasons(vrUnknownCA)));
  // Repeats the call on unchanged contents. Without the kept validator the count below would be 2.
  EXPECT_EQ(validate().first, cvInvalid);
  EXPECT_EQ(store->ValidatorBuilds(), 1);
  store->Add(Plain(pki.Root(), false), false);
  EXPECT_EQ(validate(), std::make_pair(int(cvOk), TSBCertificateValidityReasons(0)));
  EXPECT_EQ(store->ValidatorBuilds(), 2);
  // Clear has to drop the kept validator as well as the certificates; a stale one would still
  // trust the root and answer cvOk.
  store->Clear();
  EXPECT_EQ(validate().first, cvInvalid);
  EXPECT_EQ(store->ValidatorBuilds(), 3);
}

// TLS_Validate and Validate take no host, so the certificate with the wrong name passes here
// although it gives "Identity Mismatch" in the table above.
TEST(CertStorage, PlainTLSValidateAndStoreValidateUseTheChainWithoutHostCheck) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> store = RootStore();
  auto chain = PeerChain(pki.WrongName(), {&pki.Intermediate()});
  int validity = -1;
  // Starts with a bit set, so the call must clear the reasons on success, not merely leave them
  // alone.
  TSBCertificateValidityReasons reasons = 1;
  store->TLS_Validate(*chain->Certificates(0), true, false, 0, validity, reasons);
  EXPECT_EQ(validity, cvOk);
  EXPECT_EQ(reasons, 0u);
  auto expired = PeerChain(pki.Expired(), {&pki.Intermediate()});
  // Validate returns the validity and writes the reasons into its second argument. The moment 0
  // stands for the present time: taken as a real date it would lie before the certificate's start
  // and could not give vrExpired.
  EXPECT_EQ(store->Validate(*expired->Certificates(0), reasons, true, 0), cvInvalid);
  EXPECT_EQ(reasons, TSBCertificateValidityReasons(vrExpired));
  // At a moment inside its validity the expired certificate is fine once the CA dates (made
  // later) are not checked.
  const TX509Cert& old = *expired->Certificates(0);
  // The midpoint is inside the validity period whatever its length: a certificate valid from day
  // 100 to day 200 is tested at day 150.
  const TDateTime inside = (old.ValidFrom() + old.ValidTo()) / 2;
  EXPECT_EQ(store->Validate(old, reasons, false, inside), cvOk);
  EXPECT_EQ(reasons, 0u);
  // Same leaf and same moment, now with the CA dates checked. The leaf is within its dates, so
  // vrNotYetValid can come only from a CA above it.
  EXPECT_EQ(store->Validate(old, reasons, true, inside), cvInvalid);
  EXPECT_EQ(reasons, TSBCertificateValidityReasons(vrNotYetValid));
}

// The store does not weed out duplicates: adding the same certificate twice counts 2. The look-up
// ignores the private key, so a certificate added from a source with its key is found by one
// without.
TEST(CertStorage, HasCertificateComparesEncodedBytes) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  EXPECT_FALSE(store->HasCertificate(Plain(pki.Server())));
  store->Add(Plain(pki.Server()), false);
  store->Add(Plain(pki.Server()), false);
  EXPECT_EQ(store->Count(), 2);
  EXPECT_TRUE(store->HasCertificate(Plain(pki.Server(), false)));
  EXPECT_FALSE(store->HasCertificate(Plain(pki.Client())));
}

// Both storage classes can clone from the interface. Order counts too, because the copies are
// compared index by index with the original.
TEST(CertStorage, CloneCopiesEveryCertificateWithItsKey) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> original = MakeRef<TwltMemoryCertStorage>();
  for (const TTestCert* c : {&pki.Server(), &pki.Client(), &pki.Intermediate()}) {
    original->Add(Plain(*c), true);
  }
  for (TRef<IwltCertStorage> clone : {TwltMemoryCertStorage::CreateClone(original),
                                      TwltInternalMemoryCertStorage::CreateClone(original)}) {
    ASSERT_EQ(clone->Count(), 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(clone->Certificates(i)->DER(), original->Certificates(i)->DER());
      ASSERT_NE(clone->Certificates(i)->PrivateKey(), nullptr);
      // EVP_PKEY_eq answers 1 for equal keys, 0 for different ones and a negative value when it
      // cannot compare, so only a comparison with 1 proves a match.
      EXPECT_EQ(EVP_PKEY_eq(clone->Certificates(i)->PrivateKey(),
                            original->Certificates(i)->PrivateKey()),
                1);
    }
    // A clone must own a separate underlying storage; a shared one would let a later change to the
    // clone reach the original.
    EXPECT_NE(&clone->asSBBCertStorage(), &original->asSBBCertStorage());
  }
  // Add without the key flag drops the key.
  TRef<IwltCertStorage> noKeys = MakeRef<TwltMemoryCertStorage>();
  noKeys->Add(Plain(pki.Server()), false);
  EXPECT_EQ(noKeys->Certificates(0)->PrivateKey(), nullptr);
}

TEST(CertStorage, IssuerLookUpAndChainImport) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  auto chain = PeerChain(pki.Server(), {&pki.Intermediate(), &pki.Root()});
  ASSERT_EQ(chain->Count(), 3);
  // With false the leaf is left out: of the 3 certificates only the intermediate (index 0) and the
  // root (index 1) go in. The look-ups below rely on these positions, and -1 means that no issuer
  // was found.
  store->ImportFrom(*chain, false);
  EXPECT_EQ(store->Count(), 2);
  EXPECT_EQ(store->GetIssuerCertificate(Plain(pki.Server())), 0);
  EXPECT_EQ(store->GetIssuerCertificate(Plain(pki.Intermediate())), 1);
  EXPECT_EQ(store->GetIssuerCertificate(Plain(pki.UnknownCAServer())), -1);
  // By default the leaf comes along, and certificates already present are added again: 2 + 3 = 5.
  store->ImportFrom(*chain);
  EXPECT_EQ(store->Count(), 5);
  // A chain takes only certificates that continue it.
  TX509Chain broken;
  EXPECT_TRUE(broken.Add(Plain(pki.Server())));
  EXPECT_FALSE(broken.Add(Plain(pki.UnknownRoot())));
  EXPECT_EQ(broken.Count(), 1);
}

// A load reports its outcome as a code, 0 for success. After any other code the store holds
// nothing, so a bad file leaves no partial contents behind.
TEST(CertStorage, Pkcs12LoadsGiveResultCodesAndNeverRaise) {
  const TTestPKI& pki = TTestPKI::Shared();
  // OpenSSL 3 keeps RC2 in its legacy provider, so the "RC2 and 3DES" row can be read only once
  // that is loaded.
  ASSERT_TRUE(testnet::LoadLegacyProvider());
  const std::string aes = pki.Pkcs12(testnet::TPkcs12Cipher::AES256, TTestPKI::kPkcs12Password);
  const std::string legacy =
      pki.Pkcs12(testnet::TPkcs12Cipher::LegacyRC2And3DES, TTestPKI::kPkcs12Password);
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Password;
    int Result;
    int Count;
  } cases[] = {
      {"AES", aes, TTestPKI::kPkcs12Password, 0, 3},
      {"RC2 and 3DES", legacy, TTestPKI::kPkcs12Password, 0, 3},
      {"wrong password", aes, "nope", TX509Store::kPfxBadPassword, 0},
      {"garbage", "not a pkcs12 file", "x", TX509Store::kPfxBadData, 0},
      {"empty", "", "x", TX509Store::kPfxBadData, 0},
      {"truncated", aes.substr(0, aes.size() / 2), TTestPKI::kPkcs12Password,
       TX509Store::kPfxBadData, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
    EXPECT_EQ(
        store->LoadFromBufferPFX(c.Bytes.data(), static_cast<int>(c.Bytes.size()), c.Password),
        c.Result);
    // Stops the test on a wrong count, because Certificates(0) below needs at least one entry.
    ASSERT_EQ(store->Count(), c.Count);
    if (c.Count > 0) {
      EXPECT_TRUE(store->HasCertificate(Plain(pki.Client())));
      EXPECT_NE(store->Certificates(0)->PrivateKey(), nullptr);
    }
  }
  TMemoryStream stream;
  // Two stray bytes stand before the PKCS#12 data and the position is set behind them. The load
  // must start at the current position; reading from the beginning of the stream would meet "xx"
  // and fail.
  stream.Write("xx", 2);
  stream.Write(aes.data(), static_cast<std::int64_t>(aes.size()));
  stream.SetPosition(2);
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  EXPECT_EQ(store->LoadFromStreamPFX(stream, TTestPKI::kPkcs12Password, 0), 0);
  EXPECT_EQ(store->Count(), 3);
}

TEST(CertStorage, HotSwapRedirectsLaterCallsWhileARunningCallKeepsItsStore) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> outer = MakeRef<TwltMemoryCertStorage>();
  outer->Add(Plain(pki.Server()), false);
  // A call in progress holds the store it started on.
  TRef<IwltCertStorage> running = outer->HotSwap();
  TRef<IwltCertStorage> replacement = MakeRef<TwltInternalMemoryCertStorage>();
  replacement->Add(Plain(pki.Client()), false);
  replacement->Add(Plain(pki.Root()), false);
  // The swap changes what outer forwards to. The reference taken before it still counts 1
  // certificate, while outer now counts the replacement's 2.
  outer->SetHotSwap(replacement);
  EXPECT_EQ(outer->Count(), 2);
  EXPECT_TRUE(outer->HasCertificate(Plain(pki.Client())));
  EXPECT_EQ(&outer->asSBBCertStorage(), &replacement->asSBBCertStorage());
  EXPECT_EQ(running->Count(), 1);
  EXPECT_TRUE(running->HasCertificate(Plain(pki.Server())));
  // Settings go through to the current store too, so one made on outer shows up on the
  // replacement.
  outer->SetTrustSystemStorages(true);
  EXPECT_TRUE(replacement->TrustSystemStorages());
}

// Each validation must be answered by one store from start to end. The two stores give different,
// known answers, so a call that mixed them would land in the third counter.
TEST(CertStorage, SwapsDuringValidationsOnOtherThreadsGiveOneStoresAnswerEach) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> outer = MakeRef<TwltMemoryCertStorage>();
  TRef<IwltCertStorage> trusting = MakeRef<TwltInternalMemoryCertStorage>();
  trusting->Add(Plain(pki.Root(), false), false);
  TRef<IwltCertStorage> empty = MakeRef<TwltInternalMemoryCertStorage>();
  auto chain = PeerChain(pki.Server(), {&pki.Intermediate()});
  std::atomic<bool> stop{false};
  std::atomic<int> ok{0}, unknown{0}, other{0};
  std::vector<std::thread> validators;
  for (int t = 0; t < 3; ++t) {
    // The threads share outer, the chain and the counters by reference, so all of these must
    // outlive the joins at the end.
    validators.emplace_back([&] {
      while (!stop.load()) {
        int validity = -1;
        TSBCertificateValidityReasons reasons = 0;
        outer->TLS_ValidateForSSL(*chain->Certificates(0), "localhost", "", hrServer, nullptr, true,
                                  false, 0, validity, reasons);
        if (validity == cvOk && reasons == 0) {
          ++ok;
        } else if (validity == cvInvalid && reasons == vrUnknownCA) {
          // This also counts validations that run before the first swap, because outer starts with
          // no certificates of its own.
          ++unknown;
        } else {
          ++other;
        }
      }
    });
  }
  // Even rounds put in the trusting store, odd ones the empty store. The loop ends once both
  // answers have been seen 5 times, or after 20000 swaps, so a slow machine cannot keep it running
  // forever.
  for (int i = 0; i < 20000 && (ok.load() < 5 || unknown.load() < 5); ++i) {
    outer->SetHotSwap(i % 2 ? empty : trusting);
    std::this_thread::yield();
  }
  // Must come before the joins, since the validators loop until they see it.
  stop = true;
  for (auto& thread : validators) thread.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_GT(ok.load(), 0);
  EXPECT_GT(unknown.load(), 0);
}

TEST(CertStorage, PlainObjectsRefuseSwapsAndRegistration) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltCertStorage> plainStore = MakeRef<TwltInternalMemoryCertStorage>();
  TRef<IwltX509Certificate> swappable = MakeRef<TwltX509Certificate>();
  TX509Cert server = Plain(pki.Server());
  // The source object can be swapped, but Clone yields one that cannot.
  TRef<IwltX509Certificate> plainCert = MakeRef<TwltX509Certificate>(&server)->Clone();
  ExpectRaises<EwltException>([&] { plainStore->SetHotSwap(MakeRef<TwltMemoryCertStorage>()); },
                              "cert storage is not hot swappable");
  // The refusal must come before the registry is used, as the null passed here shows.
  ExpectRaises<EwltException>([&] { plainStore->RegisterHotSwap(nullptr); },
                              "unable to register - cert storage is not hot swappable");
  ExpectRaises<EwltException>([&] { plainCert->SetHotSwap(swappable); },
                              "certificate is not hot swappable.");
  ExpectRaises<EwltException>([&] { plainCert->RegisterHotSwap(nullptr); },
                              "unable to register - certificate is not hot swappable");
  // An object that cannot be swapped returns itself from HotSwap, so callers can take the current
  // object the same way for both kinds.
  EXPECT_EQ(plainStore->HotSwap().get(), plainStore.get());
  EXPECT_EQ(plainCert->HotSwap().get(), plainCert.get());
  EXPECT_EQ(plainCert->SubjectName(), server.SubjectName());
}

// Keeps counted references to whatever registers, in order, so the test can compare identities
// afterwards.
class TRecordingRegistry : public TebInterfacedObject, public virtual IwltHotSwapRegistry {
 public:
  void RegisterCertificate(const TRef<IwltX509Certificate>& c) override {
    Certificates.push_back(c);
  }
  void RegisterCertStorage(const TRef<IwltCertStorage>& s) override { Stores.push_back(s); }
  std::vector<TRef<IwltX509Certificate>> Certificates;
  std::vector<TRef<IwltCertStorage>> Stores;
};

TEST(CertStorage, SwappableObjectsRegisterThemselves) {
  auto registry = MakeRef<TRecordingRegistry>();
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  TRef<IwltX509Certificate> cert = MakeRef<TwltX509Certificate>();
  store->RegisterHotSwap(registry);
  cert->RegisterHotSwap(registry);
  ASSERT_EQ(registry->Stores.size(), 1u);
  ASSERT_EQ(registry->Certificates.size(), 1u);
  // What registers is the outer object, not the store behind it. A swap made through the registry
  // therefore reaches everyone who holds that object.
  EXPECT_EQ(registry->Stores[0].get(), store.get());
  EXPECT_EQ(registry->Certificates[0].get(), cert.get());
}

TEST(CertStorage, CertificateObjectsHoldCopiesOfCertificatesAndChains) {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<IwltX509Certificate> empty = MakeRef<TwltX509Certificate>();
  EXPECT_TRUE(empty->asX509Certificate().Empty());
  EXPECT_EQ(empty->Chain(), nullptr);

  auto chain = PeerChain(pki.Server(), {&pki.Intermediate()});
  // Given a certificate that sits in a chain, the object copies the whole chain, not just the
  // leaf: 2 certificates under a new address.
  TRef<IwltX509Certificate> fromChain = MakeRef<TwltX509Certificate>(chain->Certificates(0));
  ASSERT_NE(fromChain->Chain(), nullptr);
  EXPECT_NE(fromChain->Chain(), chain.get());
  EXPECT_EQ(fromChain->Chain()->Count(), 2);
  EXPECT_EQ(fromChain->asX509Certificate().DER(), Plain(pki.Server()).DER());

  TX509Cert server = Plain(pki.Server());
  TRef<IwltX509Certificate> a = MakeRef<TwltX509Certificate>(&server);
  TRef<IwltX509Certificate> b = MakeRef<TwltInternalX509Certificate>(&server);
  EXPECT_NE(&a->asX509Certificate(), &server);
  EXPECT_NE(a->asX509Certificate().PrivateKey(), nullptr);
  EXPECT_TRUE(a->Equals(b));
  // Equality looks at the certificate alone: one object came with a chain and the other without,
  // yet they are equal.
  EXPECT_TRUE(a->Equals(fromChain));
  EXPECT_FALSE(a->SKI().empty());
  EXPECT_TRUE(a->EqualsSKI(fromChain));
  TX509Cert client = Plain(pki.Client());
  TRef<IwltX509Certificate> other = MakeRef<TwltX509Certificate>(&client);
  EXPECT_FALSE(a->Equals(other));
  EXPECT_FALSE(a->EqualsSKI(other));
  EXPECT_LT(a->ValidFrom(), a->ValidTo());
  EXPECT_NE(a->IssuerName().find("CN="), std::string::npos);

  // CloneTo overwrites the target in place, key included, so references to the formerly empty
  // object see the new certificate.
  a->CloneTo(empty);
  EXPECT_TRUE(empty->Equals(a));
  EXPECT_NE(empty->asX509Certificate().PrivateKey(), nullptr);
  // Swapping the certificate object behind the interface.
  a->SetHotSwap(other);
  // The same comparison gave false above. It is true now because a forwards to the other
  // certificate, so the checks on the old contents have to come before the swap.
  EXPECT_TRUE(a->Equals(other));
}

// DER and PEM go through the same call, which tells them apart by itself. Input that is cut off,
// empty or meaningless returns false and leaves the certificate empty.
TEST(CertStorage, BrokenCertificateBytesLoadNothing) {
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Loads;
  } cases[] = {
      {"DER", pki.Server().Der(), true},
      {"PEM", pki.Server().Pem(), true},
      {"truncated DER", pki.Server().Der().substr(0, 100), false},
      {"PEM without end", pki.Server().Pem().substr(0, 200), false},
      {"empty", "", false},
      {"noise", std::string(64, '\xFF'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TX509Cert cert;
    EXPECT_EQ(cert.LoadFromBuffer(c.Bytes), c.Loads);
    EXPECT_EQ(cert.Empty(), !c.Loads);
  }
}

// Needs a machine on which the test root is not installed. The system's own certificates must then
// give vrUnknownCA alone for the test server.
TEST(CertStorage, SystemStoreHoldsTheSystemBundle) {
  TRef<IwltCertStorage> system = MakeRef<TwltWinCertStorage>();
  const TTestPKI& pki = TTestPKI::Shared();
  EXPECT_FALSE(system->HasCertificate(Plain(pki.Root())));
  auto chain = PeerChain(pki.Server(), {&pki.Intermediate()});
  int validity = -1;
  TSBCertificateValidityReasons reasons = 0;
  system->TLS_ValidateForSSL(*chain->Certificates(0), "localhost", "", hrServer, nullptr, true,
                             false, 0, validity, reasons);
  EXPECT_EQ(validity, cvInvalid);
  EXPECT_EQ(reasons, TSBCertificateValidityReasons(vrUnknownCA));
}

}  // namespace
}  // namespace halyard
