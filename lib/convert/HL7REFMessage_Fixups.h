// Repairs of referrals towards the Australian referral profile (missing RF1, ORC and RXR
// segments, trigger event, identifiers, dates, role and race coding, shifted components), and
// the two rearrangements of PRD roles for receivers that read one role per provider or older
// role conventions.
#pragma once

#include <string>

namespace halyard {

class THL7ComboBase;

inline constexpr const char* kHackPIDPRDDeveloperOnly =
    "HackPIDPRDdetails is available in developer mode only";

// Keeps nothing between calls; each call works on containers of its own.
class THL7REFMessageFixer {
 public:
  // The whole repair: the structure, then the MSH, RF1, PID, OBR and PRD fields of the first
  // messages up to one that is no referral. An RF1, PID or OBR before any MSH fails "MSH is nil".
  std::string FixREFMessage(const std::string& hl7Message);
  // Appends the segments of the text to `newMessage` with the RF1 after each referral MSH, the
  // ORC before and the RXR after each RXO that lack them, and every trigger event "I12".
  void FixMsgSegmentStructure(const std::string& hl7Message, THL7ComboBase& newMessage);
  // Replaces patient identities and provider numbers by fixed test values. Only in developer
  // mode; otherwise EHL7AccessException kHackPIDPRDDeveloperOnly and nothing changes.
  std::string HackPIDPRDdetails(const std::string& hl7Message);
  // Copies the text into `outCombo` with every PRD of several roles split into one PRD per role
  // (the first role stays, the others follow it in reverse order).
  void ConvertPRDRolesToSeparatePRDs(const std::string& hl7Message, THL7ComboBase& outCombo);
  // Copies the text into `outCombo` with the referring provider leading with RP and the
  // addressee leading with RT.
  void PRDAddressingBackwardsCompatibility(const std::string& hl7Message,
                                           THL7ComboBase& outCombo);
};

}  // namespace halyard
