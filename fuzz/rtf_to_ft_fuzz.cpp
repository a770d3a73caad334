// RTF letters of any bytes into formatted text: the conversion ends with text or one of the
// program's exceptions, and what it collected (tables, parameters, fields) can be read afterwards.
#include <string>

#include "FuzzSupport.h"
#include "convert/RTF2QD.h"
#include "core/StringList.h"

using namespace halyard;

namespace {

// Chooses the first line, so that drop-down fields go through the choice too.
class TFirstLinePopup : public TebInterfacedObject, public virtual IebPopup {
 public:
  int SelectFromTStrings(const TStringList* input, const std::string&, int) override {
    return input && input->Count() > 0 ? 0 : -1;
  }
};

void ReadFields(rtf2hl7::TRTF2QD& converter) {
  for (int i = 0; i < converter.FieldCount(); ++i) {
    TRef<rtf2hl7::IRTFField> field = converter.GetField(i);
    field->GetFieldName();
    field->GetValue();
    field->GetValue();
  }
  converter.HasKnownFields();
  for (const rtf2hl7::TRTFFieldMappingItem& item : rtf2hl7::kRTFFieldMapping) {
    converter.Fieldvalue(item.FieldName);
  }
  converter.Fieldvalue("DATE");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  for (bool wordWrap : {false, true}) {
    rtf2hl7::TRTFReaderSettings settings;
    settings.PerformCharSubstitutions = wordWrap;
    rtf2hl7::TRTF2QD converter(settings, 85);
    converter.SetWordWrapParagraphs(wordWrap);
    if (wordWrap) converter.SetFieldPopup(MakeRef<TFirstLinePopup>());
    try {
      converter.Convert(source);
    } catch (const Exception&) {
      continue;
    }
    converter.TableCount();
    converter.GetParam("M_PID");
    converter.GetParam("title");
    ReadFields(converter);
  }
  return 0;
}
