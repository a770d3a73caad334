// Fuzzed RDT rows read through every drug-database record view, in the field and the repeat
// layout: nothing may crash, a view reads the same values twice, and the columns of the row read
// the same before and after the views.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const bool repeatLayout = input.ConsumeBool();
  const bool rewritable = input.ConsumeBool();
  std::string body = input.ConsumeRemainingBytesAsString();
  // The row's columns, as fields or as repeats of RDT-1; the fuzzed text may bring its own
  // separators and segments too.
  if (repeatLayout)
    for (char& c : body)
      if (c == '|') c = '~';
  auto message = MakeRef<THL7_Message>();
  try {
    message->SetHL7MessageString("MSH|^~\\&|A\rRDT|" + body + "\r");
  } catch (const Exception&) {
    return 0;
  }
  message->SetRewritable(rewritable);
  std::int32_t index = -1;
  for (std::int32_t segment = 0; segment < message->GetSegmentCount(); ++segment)
    if (message->GetSegmentName(segment) == "RDT") index = segment;
  if (index < 0) return 0;
  TRef<THL7MessageSegment> made = CreateHL7Segment("THL7RDT", TRef<IHL7Message>(message));
  made->SetSegmentIndex(index);
  auto* row = dynamic_cast<THL7RDT*>(made.get());
  if (!row) __builtin_trap();
  fuzz::Guarded([&] {
    const std::int32_t count = row->GetField_Count();
    if (count < 0) __builtin_trap();
    std::vector<std::string> columns;
    for (std::int32_t column = 0; column < count && column < 64; ++column)
      columns.push_back(row->GetField_Value(column));
    for (std::size_t kind = 0; kind < kMimsRecordKindCount; ++kind) {
      TMimsBase& view = row->RecordView(kind);
      if (view.Values() != view.Values()) __builtin_trap();
    }
    for (std::size_t column = 0; column < columns.size(); ++column)
      if (row->GetField_Value(static_cast<std::int32_t>(column)) != columns[column]) __builtin_trap();
    (void)row->RecordForTag();
    TRef<IInterface> copy = CreateHL7Segment("THL7RDT", TRef<IHL7Message>(message));
    dynamic_cast<THL7MessageSegment&>(*copy).SetSegmentIndex(index);
    dynamic_cast<IHL7Assign&>(*copy).HL7Assign(TRef<IInterface>(static_cast<IRDT*>(row)), true,
                                               THL7Version::hl7v2_4);
  });
  return 0;
}
