/*
 * Derives the text that identifies an order message, and the digests made from it. MessageKey
 * joins header fields, the first order's group number and a nonce; MessageDigestText turns that
 * text into a short printable key. NewMessageNonce uses the same digest on random bytes, and
 * InstallMessageKeyHash registers the combination as the key function.
 */
#include "hl7client/orders/MessageKey.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IORCGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

constexpr const char* kMessageKeyNonceCoding = "QD_NONCE";
// A nonce this long is taken as unique on its own, and the control ID stays out of the key.
constexpr std::size_t kMessageKeyLongNonce = 40;
constexpr int kMessageNonceRandomBytes = 256;

// A missing value gives "::", the same two separators as a present but empty one, so the key's
// layout does not shift.
std::string MessageKeyHDText(const TRef<IHL7HD>& hd) {
  if (!hd) return "::";
  return hd->GetNameSpaceID() + ":" + hd->GetUniversalID() + ":" + hd->GetUniversalIDType();
}

std::string MessageKeyNonce(IMSH& msh) {
  for (std::int32_t index = 0; index < msh.Security_Handling_Instructions_count(); ++index) {
    TRef<IHL7CWE> instruction = msh.GetSecurity_Handling_Instructions(index);
    if (!instruction || instruction->GetNameOfCodingSystem() != kMessageKeyNonceCoding) continue;
    const std::string nonce = instruction->GetIdentifier();
    if (!nonce.empty()) return nonce;
    // Only the first repeat with this coding counts: if its identifier is empty, later ones are
    // not tried and MSH-8 is used.
    break;
  }
  return msh.GetSecurity();
}

std::string MessageDigestOfBytes(const void* data, std::size_t length) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestLength = 0;
  if (EVP_Digest(data, length, digest.data(), &digestLength, EVP_sha224(), nullptr) != 1)
    throw EHL7Exception("SHA-224 digest not available");
  // Only the bytes written are encoded, not the whole buffer: SHA-224 gives 28 bytes, which become
  // 40 Base64 characters, just enough to reach kMessageKeyLongNonce.
  return Base64Encode(digest.data(), digestLength);
}

}  // namespace

std::string MessageKey(const TRef<IMESSAGE_ORM>& orm) {
  TRef<IMSH> msh = orm->MSH();
  // Stands for an empty group number: three separators, as in entity identifier, ":" and the three
  // parts of MessageKeyHDText.
  std::string group = ":::";
  if (orm->ORCCount() > 0) {
    orm->SetORCIndex(0);
    TRef<IORC> orc = orm->ORC();
    TRef<IHL7EI> number = orc ? orc->getPlacer_Group_Number() : TRef<IHL7EI>();
    if (number) group = number->GetEntityIdentifier() + ":" + MessageKeyHDText(number);
  }
  const std::string nonce = msh ? MessageKeyNonce(*msh) : std::string();
  const std::string control =
      msh && nonce.size() < kMessageKeyLongNonce ? msh->GetMessage_Control_ID() : std::string();
  const std::string facility = MessageKeyHDText(msh ? msh->GetSending_Facility() : nullptr);
  // With control ID "77", namespace "LAB", no order and nonce "abc", this gives
  // "77:LAB:::::::abc". Changing the order or the separators changes every digest made from it.
  return control + ":" + facility + ":" + group + ":" + nonce;
}

std::string MessageDigestText(const std::string& text) {
  // The text is held as UTF-8 already: its bytes are digested as they are.
  return MessageDigestOfBytes(text.data(), text.size());
}

std::string NewMessageNonce() {
  std::array<unsigned char, kMessageNonceRandomBytes> bytes{};
  // The buffer starts zeroed, so going on after a failure could give the same nonce again.
  if (RAND_bytes(bytes.data(), kMessageNonceRandomBytes) != 1)
    throw EHL7Exception(kRandomBytesNotAvailable);
  return MessageDigestOfBytes(bytes.data(), bytes.size());
}

void InstallMessageKeyHash() {
  SetMessageKeyHashFunction(
      [](const TRef<IMESSAGE_ORM>& orm) { return MessageDigestText(MessageKey(orm)); });
}

}  // namespace halyard
