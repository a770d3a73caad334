// The card readers behind smart-card tokens: what the token list needs of them (the readers with
// their cards, a card's certificates, log-in and log-out by card serial number), and the
// implementation over a PKCS#11 module through libp11, where a reader is a slot and a card is an
// initialised token in it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PKI/PKIX509Certificate.h"
#include "core/ebInterfaceBase.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace halyard {

class IFramework;

struct TPKICardReader {
  std::string Name;  // the reader's (slot's) description
  bool HasCard = false;
  std::string CardSerial;  // empty without a card
  bool operator==(const TPKICardReader&) const = default;
};

class IPKICardReaders : public virtual IInterface {
 public:
  // The readers as they are now, in the module's order; none when the module is not installed;
  // failures raise EPKIException.
  virtual std::vector<TPKICardReader> Readers() = 0;
  // The certificates on the card with `cardSerial` (token location), read anew; none when no
  // reader holds that card.
  virtual std::vector<TRef<TPKIX509Certificate>> CardCertificates(
      const std::string& cardSerial) = 0;
  // Logs in to the card with the user PIN; a refused PIN or a missing card raises EPKIException.
  virtual void Login(const std::string& cardSerial, std::string_view pin) = 0;
  // Ends the log-in; nothing when not logged in.
  virtual void Logout(const std::string& cardSerial) = 0;
  // A new reference to the private key that belongs to `certificate` on the card, usable while
  // the log-in lasts; null when the card is not logged in through this layer or holds no such
  // key. The caller frees it (EVP_PKEY_free) before the card is logged out.
  virtual EVP_PKEY* CardPrivateKey(const std::string& cardSerial, X509* certificate) = 0;
};

// The PKCS#11 module of the setting "PKI"/"PKCS11_MODULE" (default: OpenSC's module).
std::string PKCS11ModulePath(const TRef<IFramework>& framework);

class TPKCS11Readers : public TebInterfacedObject, public virtual IPKICardReaders {
 public:
  // The module is loaded on first use and unloaded with the object.
  explicit TPKCS11Readers(std::string modulePath);
  ~TPKCS11Readers() override;
  TPKCS11Readers(const TPKCS11Readers&) = delete;
  TPKCS11Readers& operator=(const TPKCS11Readers&) = delete;

  std::vector<TPKICardReader> Readers() override;
  std::vector<TRef<TPKIX509Certificate>> CardCertificates(const std::string& cardSerial) override;
  void Login(const std::string& cardSerial, std::string_view pin) override;
  void Logout(const std::string& cardSerial) override;
  EVP_PKEY* CardPrivateKey(const std::string& cardSerial, X509* certificate) override;
  // The slot lists held for log-ins and kept until the last log-out, for tests.
  std::size_t KeptSlotLists();

 private:
  struct TSlotList;
  void* Context();  // the loaded PKCS11_CTX
  TSlotList Enumerate();
  // The readers read with the module's own slot and token calls, which leave nothing behind;
  // false when the module's entry points cannot be reached. Under FLock.
  bool ReadReadersDirectly(std::vector<TPKICardReader>& readers);
  // Releases `list`, or keeps it while a card is logged in; the kept lists are released with the
  // first list retired after the last log-out. Under FLock.
  void Retire(std::unique_ptr<TSlotList> list);

  std::string FModulePath;
  std::mutex FLock;
  void* FContext = nullptr;
  // A log-in lives in the sessions of the slot list it was made through, so each logged-in
  // card keeps its own list until log-out.
  std::map<std::string, std::unique_ptr<TSlotList>> FLogins;
  std::vector<std::unique_ptr<TSlotList>> FRetired;
};

}  // namespace halyard
