// What the referral and result conversions share.
#include "convert/ReferralConversionSupport.h"

#include "hl7/HL7DataTypesGen.h"

namespace halyard {

TRef<IInterface> WriteConvertedSegment(THL7Translator& translator, const std::string& name,
                                       const TRef<IInterface>& source) {
  // Not every copy routine accepts a null source: a new segment is added empty instead.
  if (!source) return translator.GetSegment(translator.AddSegment(name, false));
  return translator.WriteSegment(name, source, false, THL7Version::hl7v2_3_1);
}

void SetConvertedCode(const TRef<IHL7CE>& ce, const std::string& identifier,
                      const std::string& text, const std::string& codingSystem) {
  ce->SetIdentifier(identifier);
  ce->SetText(text);
  ce->SetNameOfCodingSystem(codingSystem);
}

}  // namespace halyard
