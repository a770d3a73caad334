// Card readers over a PKCS#11 module through libp11.
#include "PKI/PKCS11Readers.h"

#include <libp11.h>
#include <openssl/crypto.h>

#include <filesystem>
#include <utility>

#include "config/PKCS11ConfigGen.h"
#include "platform/LoadedLibrary.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

bool HoldsCard(const PKCS11_SLOT& slot) {
  return slot.token && slot.token->initialized;
}

std::string Text(const char* text) {
  return text ? text : "";
}

// The slot and token information calls of the PKCS#11 standard, for reading the readers
// without a libp11 slot list. Types and layouts as the standard defines them for this platform
// (CK_ULONG is unsigned long; structures are not packed).
using TCkULong = unsigned long;
using TCkRV = TCkULong;
struct TCkVersion {
  unsigned char Major;
  unsigned char Minor;
};
struct TCkSlotInfo {
  unsigned char SlotDescription[64];
  unsigned char ManufacturerID[32];
  TCkULong Flags;
  TCkVersion HardwareVersion;
  TCkVersion FirmwareVersion;
};
struct TCkTokenInfo {
  unsigned char Label[32];
  unsigned char ManufacturerID[32];
  unsigned char Model[16];
  unsigned char SerialNumber[16];
  TCkULong Flags;
  TCkULong Counts[10];  // sessions, PIN lengths, memory: not read here
  TCkVersion HardwareVersion;
  TCkVersion FirmwareVersion;
  unsigned char UtcTime[16];
};
constexpr TCkULong kCkfTokenPresent = 0x1;
constexpr TCkULong kCkfTokenInitialized = 0x400;
// The start of CK_FUNCTION_LIST: the version, then the entry points in the standard's order.
struct TCkFunctionListStart {
  TCkVersion Version;
  void* Initialize;
  void* Finalize;
  void* GetInfo;
  void* GetFunctionList;
  TCkRV (*GetSlotList)(unsigned char tokenPresent, TCkULong* slots, TCkULong* count);
  TCkRV (*GetSlotInfo)(TCkULong slot, TCkSlotInfo* info);
  TCkRV (*GetTokenInfo)(TCkULong slot, TCkTokenInfo* info);
};
using TCkGetFunctionList = TCkRV (*)(TCkFunctionListStart** list);

// A blank-padded field as libp11 gives it: trailing blanks removed, up to the first NUL.
template <std::size_t N>
std::string PaddedText(const unsigned char (&field)[N]) {
  std::size_t length = N;
  while (length > 0 && field[length - 1] == ' ') --length;
  std::string text(reinterpret_cast<const char*>(field), length);
  return text.substr(0, text.find('\0'));
}

// Runs its call when the scope ends.
template <class F>
struct TOnExit {
  F Call;
  ~TOnExit() { Call(); }
};
template <class F>
TOnExit(F) -> TOnExit<F>;

// A module named by a path that leads to no file is not installed; a bare file name is left to
// the loader's search.
bool ModuleMissing(const std::string& path) {
  if (path.find('/') == std::string::npos) return false;
  std::error_code error;
  return !std::filesystem::exists(path, error);
}

}  // namespace

std::string PKCS11ModulePath(const TRef<IFramework>& framework) {
  return MakeRef<TPKCS11ConfigGen>(framework)->GetPKCS11Module();
}

// One enumeration of the module's slots. Each enumeration is read afresh: libp11's in-place
// update of an earlier list is not relied on (it crashes in the libp11 we build on). Releasing
// a list closes every session of its slots, and with them the log-ins made through any other
// list, so while a card is logged in no list is released (see Retire).
struct TPKCS11Readers::TSlotList {
  PKCS11_CTX* context = nullptr;
  PKCS11_SLOT* slots = nullptr;
  unsigned int count = 0;

  TSlotList() = default;
  TSlotList(TSlotList&& other) noexcept
      : context(other.context), slots(std::exchange(other.slots, nullptr)),
        count(std::exchange(other.count, 0)) {}
  TSlotList& operator=(TSlotList&&) = delete;
  ~TSlotList() {
    if (slots) PKCS11_release_all_slots(context, slots, count);
  }

  PKCS11_SLOT* Card(const std::string& cardSerial) const {
    for (unsigned int index = 0; index < count; ++index) {
      if (HoldsCard(slots[index]) && Text(slots[index].token->serialnr) == cardSerial)
        return &slots[index];
    }
    return nullptr;
  }
};

TPKCS11Readers::TPKCS11Readers(std::string modulePath) : FModulePath(std::move(modulePath)) {}

TPKCS11Readers::~TPKCS11Readers() {
  auto* context = static_cast<PKCS11_CTX*>(FContext);
  for (auto& [serial, list] : FLogins) {
    if (PKCS11_SLOT* slot = list->Card(serial)) PKCS11_logout(slot);
  }
  FLogins.clear();
  FRetired.clear();
  if (context) {
    PKCS11_CTX_unload(context);
    PKCS11_CTX_free(context);
  }
}

void* TPKCS11Readers::Context() {
  if (FContext) return FContext;
  PKCS11_CTX* context = PKCS11_CTX_new();
  if (!context) throw EPKIException("Unable to start the PKCS#11 layer");
  if (PKCS11_CTX_load(context, FModulePath.c_str()) != 0) {
    PKCS11_CTX_free(context);
    throw EPKIException(Format("Unable to load the PKCS#11 module \"%s\"", {FModulePath}));
  }
  FContext = context;
  return FContext;
}

TPKCS11Readers::TSlotList TPKCS11Readers::Enumerate() {
  TSlotList list;
  list.context = static_cast<PKCS11_CTX*>(Context());
  if (PKCS11_enumerate_slots(list.context, &list.slots, &list.count) != 0) {
    list.slots = nullptr;
    list.count = 0;
    throw EPKIException("Unable to list the card readers");
  }
  return list;
}

void TPKCS11Readers::Retire(std::unique_ptr<TSlotList> list) {
  if (!list) return;
  if (FLogins.empty()) {
    FRetired.clear();
    return;  // `list` is released here: no log-in to end
  }
  FRetired.push_back(std::move(list));
}

bool TPKCS11Readers::ReadReadersDirectly(std::vector<TPKICardReader>& readers) {
  TLoadedLibrary module(FModulePath);
  auto getList = reinterpret_cast<TCkGetFunctionList>(module.Function("C_GetFunctionList"));
  TCkFunctionListStart* functions = nullptr;
  if (!getList || getList(&functions) != 0 || !functions || !functions->GetSlotList ||
      !functions->GetSlotInfo || !functions->GetTokenInfo)
    return false;
  TCkULong count = 0;
  if (functions->GetSlotList(0, nullptr, &count) != 0)
    throw EPKIException("Unable to list the card readers");
  std::vector<TCkULong> slots(count);
  if (count > 0 && functions->GetSlotList(0, slots.data(), &count) != 0)
    throw EPKIException("Unable to list the card readers");
  slots.resize(count);
  readers.clear();
  for (TCkULong slot : slots) {
    TCkSlotInfo info{};
    if (functions->GetSlotInfo(slot, &info) != 0)
      throw EPKIException("Unable to list the card readers");
    TPKICardReader reader;
    reader.Name = PaddedText(info.SlotDescription);
    TCkTokenInfo token{};
    if ((info.Flags & kCkfTokenPresent) && functions->GetTokenInfo(slot, &token) == 0 &&
        (token.Flags & kCkfTokenInitialized)) {
      reader.HasCard = true;
      reader.CardSerial = PaddedText(token.SerialNumber);
    }
    readers.push_back(std::move(reader));
  }
  return true;
}

std::size_t TPKCS11Readers::KeptSlotLists() {
  std::lock_guard guard(FLock);
  return FLogins.size() + FRetired.size();
}

std::vector<TPKICardReader> TPKCS11Readers::Readers() {
  std::lock_guard guard(FLock);
  // Without the module no reader can be reached: none, so that counting the tokens counts none
  // (a module that is there and does not load still raises, as every other use does).
  if (!FContext && ModuleMissing(FModulePath)) return {};
  Context();
  // Straight from the module while a card is logged in: a slot list read now could not be
  // released before the log-out, and polls would pile them up.
  std::vector<TPKICardReader> direct;
  if (!FLogins.empty() && ReadReadersDirectly(direct)) return direct;
  auto held = std::make_unique<TSlotList>(Enumerate());
  TOnExit retire{[&] { Retire(std::move(held)); }};
  TSlotList& list = *held;
  std::vector<TPKICardReader> readers;
  for (unsigned int index = 0; index < list.count; ++index) {
    const PKCS11_SLOT& slot = list.slots[index];
    TPKICardReader reader;
    reader.Name = Text(slot.description);
    reader.HasCard = HoldsCard(slot);
    if (reader.HasCard) reader.CardSerial = Text(slot.token->serialnr);
    readers.push_back(std::move(reader));
  }
  return readers;
}

std::vector<TRef<TPKIX509Certificate>> TPKCS11Readers::CardCertificates(
    const std::string& cardSerial) {
  std::lock_guard guard(FLock);
  auto list = std::make_unique<TSlotList>(Enumerate());
  TOnExit retire{[&] { Retire(std::move(list)); }};
  std::vector<TRef<TPKIX509Certificate>> certificates;
  PKCS11_SLOT* slot = list->Card(cardSerial);
  if (!slot) return certificates;
  PKCS11_CERT* found = nullptr;
  unsigned int count = 0;
  if (PKCS11_enumerate_certs(slot->token, &found, &count) != 0)
    throw EPKIException("Unable to read the certificates of the card");
  for (unsigned int index = 0; index < count; ++index) {
    if (!found[index].x509) continue;
    // A key object with the certificate's identifier: visible before log-in only where the card
    // shows its private keys publicly.
    const bool hasKey = PKCS11_find_key(&found[index]) != nullptr;
    certificates.push_back(MakeRef<TPKIX509Certificate>(found[index].x509, hasKey, true));
  }
  return certificates;
}

void TPKCS11Readers::Login(const std::string& cardSerial, std::string_view pin) {
  std::lock_guard guard(FLock);
  auto existing = FLogins.find(cardSerial);
  if (existing != FLogins.end()) {
    if (PKCS11_SLOT* slot = existing->second->Card(cardSerial)) PKCS11_logout(slot);
    std::unique_ptr<TSlotList> ended = std::move(existing->second);
    FLogins.erase(existing);
    Retire(std::move(ended));
  }
  auto list = std::make_unique<TSlotList>(Enumerate());
  // A refused log-in must not release its list: other cards may be logged in.
  TOnExit retire{[&] { Retire(std::move(list)); }};
  PKCS11_SLOT* slot = list->Card(cardSerial);
  // libp11 takes a terminated text: the copy is cleared again before anything is raised.
  std::string pinText(pin);
  const bool loggedIn = slot && PKCS11_open_session(slot, 0) == 0 &&
                        PKCS11_login(slot, 0, pinText.c_str()) == 0;
  OPENSSL_cleanse(pinText.data(), pinText.size());
  if (!loggedIn)
    throw EPKIException(slot ? "The card refused the PIN" : "The card is not in a reader");
  FLogins.emplace(cardSerial, std::move(list));
}

void TPKCS11Readers::Logout(const std::string& cardSerial) {
  std::lock_guard guard(FLock);
  auto existing = FLogins.find(cardSerial);
  if (existing == FLogins.end()) return;
  if (PKCS11_SLOT* slot = existing->second->Card(cardSerial)) PKCS11_logout(slot);
  std::unique_ptr<TSlotList> ended = std::move(existing->second);
  FLogins.erase(existing);
  Retire(std::move(ended));
}

EVP_PKEY* TPKCS11Readers::CardPrivateKey(const std::string& cardSerial, X509* certificate) {
  std::lock_guard guard(FLock);
  auto login = FLogins.find(cardSerial);
  if (login == FLogins.end() || !certificate) return nullptr;
  PKCS11_SLOT* slot = login->second->Card(cardSerial);
  if (!slot) return nullptr;
  // Read through the logged-in slot list, so the private key objects are visible.
  PKCS11_CERT* found = nullptr;
  unsigned int count = 0;
  if (PKCS11_enumerate_certs(slot->token, &found, &count) != 0) return nullptr;
  for (unsigned int index = 0; index < count; ++index) {
    if (!found[index].x509 || X509_cmp(found[index].x509, certificate) != 0) continue;
    PKCS11_KEY* key = PKCS11_find_key(&found[index]);
    if (key && key->isPrivate) return PKCS11_get_private_key(key);
  }
  return nullptr;
}

}  // namespace halyard
