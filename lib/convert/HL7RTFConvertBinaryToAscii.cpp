// RTF documents in ED values with their binary data as hexadecimal.
#include "convert/HL7RTFConvertBinaryToAscii.h"

#include <cstdint>

#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "rtf/ebRTFParser.h"
#include "util/ebBase64.h"

namespace halyard {

void THL7RTFToAsciiHexConverter::ProcessOBX(const TRef<IOBX>& obx) {
  if (!obx || obx->GetValue_Type() != "ED" || obx->GetObservation_Value_Count() == 0) return;
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  if (!value) return;
  const THL7ED_Type type = value->GetData_Type();
  const bool rtf = obx->GetObservation_Identifier()->GetIdentifier() == "RTF" ||
                   (value->GetData_SubType() == THL7ED_SubType::stRTF &&
                    (type == THL7ED_Type::edFreeText || type == THL7ED_Type::edMimeText));
  if (!rtf || !SameText(value->GetEncoding(), "Base64")) return;
  const std::vector<std::uint8_t> bytes = Base64DecodeBytes(value->GetData());
  rtfevents::TebRTF_Bin2Ascii converter;
  const std::string rewritten = converter.Convert(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  value->SetData(Base64Encode(rewritten.data(), static_cast<std::int64_t>(rewritten.size())));
}

void THL7RTFToAsciiHexConverter::Convert(THL7MsgTranslator& translator) {
  TTranslatorSelection selection(translator);
  translator.SetIndividualMessages(false);
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (translator.GetSegmentName(index) == "OBX")
      ProcessOBX(Supports<IOBX>(translator.GetSegment(index)));
}

std::string THL7RTFToAsciiHexConverter::ConvertHL7(const std::string& hl7Message) {
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  Convert(combo.HL7Decoder());
  return combo.AsString();
}

}  // namespace halyard
