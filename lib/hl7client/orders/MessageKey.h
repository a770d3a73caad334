// The retrieval key of an order message: a digest of the message's header and first order-group
// identity with a nonce carried in the message, printed as a barcode on the paper order form so
// that the messaging server can find the electronic order.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IMESSAGE_ORM;

inline constexpr const char* kRandomBytesNotAvailable = "Random bytes not available";

// The key text: MSH-10, MSH-4 (namespace ID, universal ID, universal ID type), ORC-4 of the first
// order (entity identifier, namespace ID, universal ID, universal ID type) and the nonce, joined
// with ":". The nonce is the identifier of the first MSH-27 repeat coded exactly "QD_NONCE", or
// MSH-8 when there is none or its identifier is empty. A nonce of 40 characters or more (one
// made by NewMessageNonce) leaves MSH-10 out, so the key does not depend on the control ID.
// Selects the first order of `orm`.
std::string MessageKey(const TRef<IMESSAGE_ORM>& orm);

// The SHA-224 digest of the UTF-8 bytes of `text` in Base64: 40 characters ending in "==".
std::string MessageDigestText(const std::string& text);

// A fresh nonce: the digest of 256 cryptographically random bytes, 40 characters. Raises
// EHL7Exception "Random bytes not available" when the random generator fails.
std::string NewMessageNonce();

// Installs MessageDigestText(MessageKey(orm)) as the retrieval key that MessageKeyHash
// (hl7/structures/HL7MessageAnalysisORMAccess.h) gives; RegisterHL7Client calls it.
void InstallMessageKeyHash();

}  // namespace halyard
