// For PKI tests on a real PKCS#11 module: a SoftHSM token directory in a scoped folder (through
// SOFTHSM2_CONF) and a card made on it at test time with a user PIN, certificates and a key.
#pragma once

#include <gtest/gtest.h>
#include <libp11.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKICertFields.h"

namespace halyard::pkitest {

using testnet::TTestCert;

inline constexpr const char* kSoftHSMModule = "/usr/lib/softhsm/libsofthsm2.so";
inline constexpr const char* kSOPin = "87654321";
inline constexpr const char* kUserPin = "2468";

inline void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("SoftHSM set-up: ") + what);
}

// Initialises SoftHSM's free token as a card labelled `label` with a user PIN and puts
// `certificates` on it (the first with its private key) through a context of its own, unloaded
// again before the test's readers load the module. Called again, it makes one more card (SoftHSM
// offers a new free token after each). Answers the card's serial number.
inline std::string MakeCard(const std::vector<const TTestCert*>& certificates,
                            const std::string& label = "Halyard Card") {
  PKCS11_CTX* context = PKCS11_CTX_new();
  Require(PKCS11_CTX_load(context, kSoftHSMModule) == 0, "load");
  PKCS11_SLOT* slotList = nullptr;
  unsigned int count = 0;
  Require(PKCS11_enumerate_slots(context, &slotList, &count) == 0, "slots");
  PKCS11_SLOT* blank = nullptr;
  for (unsigned int index = 0; index < count && !blank; ++index) {
    if (slotList[index].token && !slotList[index].token->initialized) blank = &slotList[index];
  }
  Require(blank != nullptr, "free token");
  // The module reads the label as the 32 blank-padded bytes of the standard; libp11 hands our
  // text on as it is, so it is padded here (read past its end otherwise).
  std::string padded = label.substr(0, 32);
  padded.resize(32, ' ');
  Require(PKCS11_init_token(blank->token, kSOPin, padded.c_str()) == 0, "init token");
  PKCS11_release_all_slots(context, slotList, count);
  Require(PKCS11_enumerate_slots(context, &slotList, &count) == 0, "slots again");
  PKCS11_SLOT* card = nullptr;
  for (unsigned int index = 0; index < count; ++index) {
    const PKCS11_TOKEN* token = slotList[index].token;
    if (token && token->initialized && token->label && label == token->label) card = &slotList[index];
  }
  Require(card != nullptr, "initialised token");
  const std::string serial = card->token->serialnr;
  Require(PKCS11_open_session(card, 1) == 0, "session");
  Require(PKCS11_login(card, 1, kSOPin) == 0, "SO log-in");
  Require(PKCS11_init_pin(card->token, kUserPin) == 0, "user PIN");
  Require(PKCS11_logout(card) == 0, "SO log-out");
  Require(PKCS11_login(card, 0, kUserPin) == 0, "user log-in");
  unsigned char id = 1;
  Require(PKCS11_store_private_key(card->token, certificates.front()->Key.get(),
                                   const_cast<char*>("key"), &id, 1) == 0,
          "private key");
  for (const TTestCert* certificate : certificates) {
    Require(PKCS11_store_certificate(card->token, certificate->Cert.get(),
                                     const_cast<char*>("cert"), &id, 1, nullptr) == 0,
            "certificate");
    ++id;
  }
  PKCS11_logout(card);
  PKCS11_release_all_slots(context, slotList, count);
  PKCS11_CTX_unload(context);
  PKCS11_CTX_free(context);
  return serial;
}

// An RSA certificate (the card stores RSA keys) named `commonName`: a CA when self-signed,
// otherwise issued by `issuer` for signing and key encipherment.
inline std::unique_ptr<TTestCert> CardCert(const std::string& commonName,
                                           const std::string& serialHex, const TTestCert* issuer) {
  testnet::TFieldsCertRequest request;
  request.Subject = {{"O", "Halyard Cards"}, {"CN", commonName}};
  request.SerialHex = serialHex;
  request.Extensions = issuer ? "keyUsage = digitalSignature, keyEncipherment"
                              : "basicConstraints = critical, CA:TRUE\n"
                                "keyUsage = keyCertSign, cRLSign";
  return std::make_unique<TTestCert>(testnet::MakeFieldsCert(request, issuer));
}

// SoftHSM pointed at an empty token directory of its own (made only where SoftHSM is installed).
class TSoftHSMTokens {
 public:
  static bool Available() { return std::filesystem::exists(kSoftHSMModule); }
  TSoftHSMTokens() {
    if (!Available()) return;
    std::filesystem::create_directory(Folder.File("tokens"));
    Folder.Write("softhsm2.conf", "directories.tokendir = " + Folder.File("tokens") +
                                      "\nobjectstore.backend = file\nlog.level = ERROR\n");
  }

  ScopedFolder Folder{"halyard-softhsm"};
  ScopedEnv Conf{"SOFTHSM2_CONF", Folder.File("softhsm2.conf")};
};

// Skips without SoftHSM.
class SoftHSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TSoftHSMTokens::Available()) GTEST_SKIP() << "SoftHSM is not installed";
  }

  TSoftHSMTokens FSoftHSM;
  ScopedFolder& FFolder = FSoftHSM.Folder;
};

}  // namespace halyard::pkitest
