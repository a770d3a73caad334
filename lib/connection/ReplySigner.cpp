/*
 * Matches a deciphered reply's signer against the expected server key and raises on a mismatch.
 */
#include "connection/ReplySigner.h"

#include "wlt/WltExceptions.h"

namespace halyard {

void CheckReplySigner(IEncryptionEngine& engine, const std::string& signer,
                      const std::string& serverKeyName, const TRef<IFramework>& framework) {
  if (serverKeyName.empty() || engine.SignerHoldsKey(signer, serverKeyName)) return;
  // Logged before the throw, so the entry stays even when a caller handles the exception.
  if (framework) framework->SendSecurityMessage(kReplySignedByOther, {signer, serverKeyName});
  throw EHL7CommunicationError(kReplySignedByOther, {signer, serverKeyName});
}

}  // namespace halyard
