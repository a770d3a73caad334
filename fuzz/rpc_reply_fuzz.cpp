// Fuzzed reply texts through the remote-procedure reply check, the row reads by position and by
// column name, and the same text read as a batch of tabular responses, message by message. Only
// the program's exceptions may come out; a reply that passes the check hands out every row it
// counts, and no row past them.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7SPRProcess.h"

using namespace halyard;

namespace {

void ReadRows(THL7SPRProcess& reply, const std::string& columnName) {
  for (std::int32_t row = 0; row < reply.RDT_Count(); ++row) {
    TRef<IRDT> rdt;
    try {
      rdt = reply.GetRDT(row);
    } catch (const Exception& e) {
      // A row the check counted must be there.
      std::fprintf(stderr, "row %d missing: %s\n", row, e.Message().c_str());
      __builtin_trap();
    }
    if (!rdt) __builtin_trap();
    // A field with bad escapes raises the HL7 layer's own error.
    fuzz::Guarded([&] {
      for (std::int32_t field = 0; field < rdt->GetField_Count() && field < 16; ++field)
        (void)rdt->GetField_Value(field);
    });
    fuzz::Guarded([&] { (void)reply.GetFieldValue(row, columnName); });
  }
  if (!reply.GetFieldValue(reply.RDT_Count(), columnName).empty()) __builtin_trap();
}

void ReadTabularBatch(THL7ComboBase& batch) {
  THL7MsgTranslator& translator = batch.HL7Decoder();
  translator.SetIndividualMessages(true);
  const std::int32_t messages = translator.MessageCount();
  for (std::int32_t message = 0; message < messages && message < 32; ++message) {
    translator.SetMessageIndex(message);
    TRef<IRDF> rdf;
    if (translator.FirstOfSegmentType("RDF", rdf)) {
      for (std::int32_t column = 0; column < rdf->GetColumn_Desc_Count() && column < 16; ++column)
        (void)rdf->GetColumn_Desc(column)->GetHL7ItemNumber();
    }
    const std::int32_t count = translator.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      if (translator.GetSegmentName(index) != "RDT") continue;
      if (TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index))) (void)row->GetField_Value(0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::string columnName = fuzz::TakeText(input, 16);
  const std::string text = input.ConsumeRemainingBytesAsString();

  THL7SPRProcess reply;
  bool checked = false;
  fuzz::Guarded([&] {
    reply.LoadFromString(text);
    reply.CheckForErrors();
    checked = true;
  });
  if (checked) ReadRows(reply, columnName);
  fuzz::Guarded([&] {
    THL7ComboBase batch;
    batch.LoadFromString(text);
    ReadTabularBatch(batch);
  });
  return 0;
}
