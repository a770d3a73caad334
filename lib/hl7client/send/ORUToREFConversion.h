// The conversion of a result message (ORU) into a referral (REF). The conversions library
// installs the implementation; until it does, ORUToREFConversion() answers with a conversion
// that refuses with "Referral conversion not available" and changes nothing.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class THL7ComboBase;
class THL7MsgTranslator;

inline constexpr const char* kReferralConversionNotAvailable =
    "Referral conversion not available";

struct TReferralConversionOptions {
  // Drop the signature segments of a signed result from the referral.
  bool StripSignature = false;
  // Write the New Zealand referral profile instead of the Australian one.
  bool NewZealand = false;
  // An optional allergy list that writes its AL1 segments into the referral; null writes none.
  TRef<IInterface> Allergies;
};

class IORUToREFConversion : public virtual IInterface {
 public:
  // The REF form (ER7 text) of the first result in the ORU text `message`.
  virtual std::string ConvertMsg2Ref(const std::string& message,
                                     const TReferralConversionOptions& options) = 0;
  // The same, appended to `output`.
  virtual void ConvertMsg2Ref(const std::string& message, THL7MsgTranslator& output,
                              const TReferralConversionOptions& options) = 0;
};

// Installs the conversion; null restores the refusing default.
void SetORUToREFConversion(const TRef<IORUToREFConversion>& conversion);
// The installed conversion, or the default that raises EHL7ValidationError
// "Referral conversion not available" from both forms.
TRef<IORUToREFConversion> ORUToREFConversion();
// Whether a conversion other than the refusing default is installed.
bool ORUToREFConversionAvailable();

// Replaces the message `combo` holds by its REF form through the installed conversion. Without
// one it raises before touching the container.
void ConvertComboToREF(THL7ComboBase& combo, const TReferralConversionOptions& options);

}  // namespace halyard
