// For PKI tests: a card-reader layer whose readers, cards and PINs a test sets.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIX509Certificate.h"

namespace halyard {

// Answers from public fields that a test fills in: readers, certificates and PINs, the latter two
// keyed by card serial number. Log-ins are collected in loggedIn for the test to inspect.
class TScriptedReaders : public TebInterfacedObject, public virtual IPKICardReaders {
 public:
  std::vector<TPKICardReader> readers;
  std::map<std::string, std::vector<X509*>> cards;  // serial -> certificates
  std::map<std::string, std::string> pins;          // serial -> PIN
  std::vector<std::string> loggedIn;
  int certificateReads = 0;
  bool failing = false;

  std::vector<TPKICardReader> Readers() override {
    if (failing) throw EPKIException("Unable to list the card readers");
    return readers;
  }
  std::vector<TRef<TPKIX509Certificate>> CardCertificates(const std::string& serial) override {
    // Counted before anything is looked up, so reads of a card without certificates are included.
    ++certificateReads;
    std::vector<TRef<TPKIX509Certificate>> result;
    for (X509* certificate : cards[serial])
      result.push_back(MakeRef<TPKIX509Certificate>(certificate, false, true));
    return result;
  }
  void Login(const std::string& serial, std::string_view pin) override {
    // A serial number missing from pins is added with an empty PIN by the lookup, so only an empty
    // pin matches it.
    if (pins[serial] != pin) throw EPKIException("The card refused the PIN");
    loggedIn.push_back(serial);
  }
  void Logout(const std::string& serial) override {
    // Removes each entry for the card, so one log-out undoes repeated log-ins.
    loggedIn.erase(std::remove(loggedIn.begin(), loggedIn.end(), serial), loggedIn.end());
  }
  EVP_PKEY* CardPrivateKey(const std::string&, X509*) override { return nullptr; }
};

}  // namespace halyard
