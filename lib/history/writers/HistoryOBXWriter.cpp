// Appending the OBX of the clinical-history layout to an editing model.
#include "history/writers/HistoryOBXWriter.h"

#include "core/Exception.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {
namespace {

// Builds the OBX segments of the history nodes. Add creates, numbers and labels a segment;
// Section, Coded and Text call it and then fill OBX-5, and Quantity extends Text with units.
// CodedValue, SimpleValue and RangeValue share one checked lookup, so a node whose value type does
// not fit the form used raises an exception instead of being filled wrongly.
constexpr int kHistoryDatePrecision = 5;  // yyyymmddhhnnss

template <class I>
TRef<I> HistoryFirstValue(const TRef<IOBX>& obx) {
  TRef<I> value = Supports<I>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

}  // namespace

std::string HistoryDateText(TDateTime date) {
  return DateTimeToHL7TS(date, kHistoryDatePrecision, false);
}

void SetVMRCode(const TRef<IHL7CE>& ce, const TVMRCode& code) {
  ce->SetIdentifier(std::string(code.Identifier));
  ce->SetText(std::string(code.Text));
  ce->SetNameOfCodingSystem(std::string(code.CodingSystem));
  ce->SetAlternateIdentifier(std::string(code.AltIdentifier));
  ce->SetNameOfAlternateCodingSystem(std::string(code.AltCodingSystem));
}

TRef<IOBX> THistoryOBXWriter::Add(const TVMRNode& node, std::initializer_list<int> positions) {
  TRef<IOBX> obx = FModel.AddOBX();
  obx->SetSet_ID(std::to_string(FSetID));
  // The count moves as soon as the number is used: with 7 on entry, OBX-1 is "7" and the caller's
  // `setID` becomes 8. If a later step throws, the segment keeps its number and the next one does
  // not repeat it.
  ++FSetID;
  obx->SetObserv_Results_Status(kHistoryResultStatus);
  obx->SetObservation_SubID(VMRNodeSubID(node, positions));
  // The value object of OBX-5 follows the value type, so the type comes first.
  obx->SetValue_Type(std::string(node.ValueType));
  SetVMRCode(obx->GetObservation_Identifier(), node.Identifier);
  return obx;
}

TRef<IOBX> THistoryOBXWriter::Section(const TVMRNode& node, std::initializer_list<int> positions) {
  TRef<IOBX> obx = Add(node, positions);
  SetVMRCode(CodedValue(obx), node.SectionValue);
  return obx;
}

TRef<IOBX> THistoryOBXWriter::Coded(const TVMRNode& node, const TRef<IHL7CE>& value,
                                    std::initializer_list<int> positions) {
  TRef<IOBX> obx = Add(node, positions);
  AssignCE(value, CodedValue(obx), THL7Version::hl7v_unknown);
  return obx;
}

TRef<IOBX> THistoryOBXWriter::Text(const TVMRNode& node, const std::string& text,
                                   std::initializer_list<int> positions) {
  TRef<IOBX> obx = Add(node, positions);
  SimpleValue(obx)->SetSimpleTypeValue(text);
  return obx;
}

// Takes no positions, so it suits nodes that occur once. An empty text still gives a segment.
TRef<IOBX> THistoryOBXWriter::Quantity(const TVMRNode& node, const std::string& text,
                                       const TRef<IHL7CE>& units) {
  TRef<IOBX> obx = Text(node, text);
  AssignCE(units, obx->GetUnits(), THL7Version::hl7v_unknown);
  return obx;
}

TRef<IHL7CE> THistoryOBXWriter::CodedValue(const TRef<IOBX>& obx) {
  return HistoryFirstValue<IHL7CE>(obx);
}

TRef<IHL7SimpleTypes> THistoryOBXWriter::SimpleValue(const TRef<IOBX>& obx) {
  return HistoryFirstValue<IHL7SimpleTypes>(obx);
}

TRef<IHL7DR> THistoryOBXWriter::RangeValue(const TRef<IOBX>& obx) {
  return HistoryFirstValue<IHL7DR>(obx);
}

}  // namespace halyard
