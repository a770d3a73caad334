// The provider a referral is addressed to: from the provider cache for the one sending system
// that names its addressee only in MSH-6, else from the referral's PRD roles.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7XCN;
class THL7MsgTranslator;

// The intended recipient of the referral whose MSH is segment `mshIndex` of `decoder` (its PRDs
// run up to the next MSH): the last PRD with role IR, else the last with RT, else the last with
// CP; null when there is none, or with `intendedOnly` when no PRD has IR. A sending application
// containing "Genie" with a provider identifier as receiving facility names the recipient by
// that identifier, completed from the provider cache. Without IR the log and the status line say
// "No IR present in PRDs from" the sending facility.
TRef<IHL7XCN> FindIntendedRecipient(THL7MsgTranslator& decoder, std::int32_t mshIndex,
                                    bool intendedOnly);
// The intended recipient of the first referral in an ER7 text; a text without a message fails
// the assertion "Expecting at least 1 ref message".
TRef<IHL7XCN> FindIntendedRecipientInText(const std::string& text, bool intendedOnly);

}  // namespace halyard
