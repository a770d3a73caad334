// RTF letters of any bytes into formatted text: the conversion ends with text or one of the
// program's exceptions, and what it collected (tables, parameters, fields) can be read afterwards;
// the tables, titled in turn as generic, past-history and medication tables, write themselves
// into an editing model.
#include <string>

#include "../tests/convert/FakeOBXTarget.h"
#include "FuzzSupport.h"
#include "convert/RTF2QD.h"
#include "core/StringList.h"
#include "hl7/RegisterHL7.h"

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

const char* const kFuzzTableTitles[] = {nullptr, "Past History", "Current Medications"};

// Every table read cell by cell and written as the editing model imports a letter; a kind of
// title is given to each table before its strategy is chosen.
void ReadTables(rtf2hl7::TRTF2QD& converter) {
  TStringList titles;
  converter.TableList(titles);
  TRef<TFakeOBXTarget> model = MakeRef<TFakeOBXTarget>();
  std::int32_t obxID = 1;
  for (int i = 0; i < converter.TableCount(); ++i) {
    TRef<IDataTable> table = converter.GetTable(i);
    if (converter.GetTablebyName(table->GetTitle()) == nullptr) __builtin_trap();
    if (const char* title = kFuzzTableTitles[i % std::size(kFuzzTableTitles)]) {
      table->SetTitle(title);
    }
    for (int row = 0; row < table->GetRowCount(); ++row) {
      for (int cell = 0; cell <= table->GetColumnCount(); ++cell) table->Cell(row, cell);
      table->GetasString(row);
      table->GetIdentifier(row);
      fuzz::Guarded([&] { table->DateofObservation(row); });
    }
    const std::string subID = std::to_string(i);
    fuzz::Guarded([&] {
      if (!table->GetIdentified()) return;
      table->WriteHeaderToModel(model, i, obxID, subID);
      for (int row = 0; row < table->GetRowCount(); ++row) {
        table->WriteToModel(model, row, obxID, subID);
      }
    });
  }
  model->OBXText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  for (bool wordWrap : {false, true}) {
    rtf2hl7::TRTFReaderSettings settings;
    settings.PerformCharSubstitutions = wordWrap;
    // With word wrapping, past history as archetype entries and medications as orders.
    rtf2hl7::TDataTableSettings tableSettings;
    tableSettings.AllowPastHistoryEditing = wordWrap;
    tableSettings.CaptureAsREF = wordWrap;
    rtf2hl7::TRTF2QD converter(settings, 85, tableSettings);
    converter.SetWordWrapParagraphs(wordWrap);
    if (wordWrap) converter.SetFieldPopup(MakeRef<TFirstLinePopup>());
    try {
      converter.Convert(source);
    } catch (const Exception&) {
      continue;
    }
    ReadTables(converter);
    converter.GetParam("M_PID");
    converter.GetParam("title");
    ReadFields(converter);
  }
  return 0;
}
