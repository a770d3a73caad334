// Result letters (ORU^R01) turned into referrals (REF^I12) in the Australian (AS4700.6) and the
// New Zealand referral profiles.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/model/MedicationsIntf.h"

namespace halyard {

class IMESSAGE_ORX;
class IORUToREFConversion;
class THL7Translator;

// The Australian profile. Only the first patient group of the first message is converted; a
// result without OBR is refused ("Assertion failure") before anything is written.
class THL7ConvertORU_REF {
 public:
  // Appends the referral made of `oruMessage` to `decoder`. With `stripSignature` the
  // "SIGNATURE_HEADER" observation and every later one of its OBR are left out; `allergies`
  // (may be null) gives the AL1 segments.
  static void ConvertORU2Ref(const TRef<IMESSAGE_ORX>& oruMessage, THL7Translator& decoder,
                             bool stripSignature, const TRef<IQDAllergies>& allergies);
  // The referral of an ER7 result text, as ER7 text.
  static std::string ConvertMsg2Ref(const std::string& message, bool stripSignature,
                                    const TRef<IQDAllergies>& allergies);
  // The referral of an ER7 result text, appended to `output`.
  static void ConvertMsg2Ref(const std::string& message, THL7Translator& output,
                             bool stripSignature, const TRef<IQDAllergies>& allergies);
  // Converts the one message of a file into a file; a file holding more or fewer messages
  // raises "Message count should be 1" before anything is written.
  static void ConvertORUFile(const std::string& inMsgFilename, const std::string& outMsgFilename,
                             bool stripSignature, const TRef<IQDAllergies>& allergies);
};

// The New Zealand profile: the signature is always left out and no allergies are written, so
// `stripSignature` and `allergies` are accepted and not used.
class THL7ConvertNZORU_REF {
 public:
  static void ConvertORU2Ref(const TRef<IMESSAGE_ORX>& oruMessage, THL7Translator& decoder,
                             bool stripSignature, const TRef<IQDAllergies>& allergies);
  static void ConvertMsg2Ref(const std::string& message, THL7Translator& output,
                             bool stripSignature, const TRef<IQDAllergies>& allergies);
};

// The first 14 characters of the Base64 text of a new GUID's 16 bytes, "=" removed: the
// New Zealand profile's originating referral identifier.
std::string NewNZReferralIdentifier();

// The conversions behind the send road's seam: the New Zealand profile when the options ask
// for it, else the Australian one with the options' signature switch and allergy list.
TRef<IORUToREFConversion> CreateORUToREFConversion();

}  // namespace halyard
