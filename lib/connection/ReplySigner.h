// The check that a deciphered reply was signed by the server the message went to, not merely by
// some correspondent whose certificate is valid on the key ring.
#pragma once

#include <string>

#include "core/ebCommon.h"
#include "encrypt/EncryptionEngineIntf.h"

namespace halyard {

inline constexpr const char* kReplySignedByOther = "Reply signed by %s, expected %s";

// After `engine` deciphered a reply whose signer it reported as `signer`: when `serverKeyName`
// is set, the signer must hold that key (IEncryptionEngine::SignerHoldsKey), else one line
// "Reply signed by %s, expected %s" goes to the security log of `framework` (when given) and
// EHL7CommunicationError with that text is raised. Without a key name any valid signer is taken.
void CheckReplySigner(IEncryptionEngine& engine, const std::string& signer,
                      const std::string& serverKeyName, const TRef<IFramework>& framework);

}  // namespace halyard
