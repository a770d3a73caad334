// The observation request segment (OBR) with the entries of OBR-20 and its copy routine.
#include "hl7/HL7OBRMessageObjects.h"

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7OBROrders.h"
#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"
#include "hl7/HL7UtilValues.h"

namespace halyard {

namespace {

// Keeps OBR-20 as a list of entries that can be stored in two ways: as one comma-separated text
// when FStandardsCompliant is set, or as one component per entry with name and value as
// subcomponents. Reading recognises either form from the component count, while writing follows
// the flag. THL7OBR owns the list object and routes its filler field through it, so both views
// work on the same stored field. AssignOBR copies a whole segment between any two IOBR objects.
constexpr const char* kQLDLogSource = "THL7OBR20QLD";
constexpr std::int32_t kFillerField1 = 20;
constexpr std::int32_t kPKIProcessedField = 50;

// Splits at every "," and trims each piece; a "," at the very end adds no empty entry.
void SplitEntries(const std::string& text, TStringList& entries) {
  // "a, b,,c," becomes "a", "b", "" and "c": an empty piece between commas is kept, and only the
  // one after a final comma is dropped. Empty text gives no entries at all.
  entries.Clear();
  if (text.empty()) return;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      entries.Add(Trim(text.substr(start)));
      return;
    }
    entries.Add(Trim(text.substr(start, comma - start)));
    start = comma + 1;
    // For "a," start is now 2, the length of the text; going round again would add an empty last
    // entry.
    if (start == text.size()) return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7OBR20QLD

THL7OBR20QLD::THL7OBR20QLD(THL7MessageBase* segment) : THL7MessageBase(segment) {}

// The list is read from the segment afresh on each call, so changes made to the field by other
// means show up. The reference is to FEntries itself, and its contents change with the next call
// that reads or writes entries.
const TStringList& THL7OBR20QLD::Values() {
  ReadEntries();
  return FEntries;
}

void THL7OBR20QLD::ReadEntries() {
  FEntries.Clear();
  SetRepeatNo(0);
  // No components means the comma form, whichever way the flag is set; otherwise each component
  // holds a name in subcomponent 1 and its value in 2.
  if (HL7ComponentCount() < 1) {
    SplitEntries(GetHL7Value(0, 0), FEntries);
    return;
  }
  for (std::int32_t component = 1;; ++component) {
    std::string name = GetHL7Value(component, 1);
    // The first component without a name ends the list, and is the loop's only way out. Named
    // components behind it are not read.
    if (name.empty()) break;
    std::string value = GetHL7Value(component, 2);
    FEntries.Add(name + "=" + value);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(6, kQLDLogSource, "%s:%s", TArgs{name, value});
  }
  // The field was found in component form although the flag asks for comma text, so a mere read
  // converts it: components A/1 and B/2 are stored as "A=1,B=2". The message is made rewritable
  // first because this read changes it.
  if (FStandardsCompliant) {
    HL7Message()->SetRewritable(true);
    WriteEntries();
  }
}

void THL7OBR20QLD::WriteEntries() {
  if (FStandardsCompliant) {
    std::string joined;
    for (int index = 0; index < FEntries.Count(); ++index) {
      if (index > 0) joined += ',';
      joined += FEntries[index];
    }
    SetHL7Value(joined, 0, 0);
    return;
  }
  const std::int32_t count = FEntries.Count();
  for (std::int32_t index = 0; index < count; ++index) {
    // An entry without "=" is all name, so that its text is not lost.
    const std::string& entry = FEntries[index];
    // "A=1" in the first entry puts "A" in component 1, subcomponent 1, and "1" in subcomponent 2.
    // List indexes start at 0 and components at 1.
    const std::size_t equals = entry.find('=');
    const std::string name = equals == std::string::npos ? entry : entry.substr(0, equals);
    SetHL7Value(name, index + 1, 1);
    SetHL7Value(FEntries.Values(name), index + 1, 2);
  }
  // Entries of a longer list written before would be read again after the new ones.
  for (std::int32_t component = HL7ComponentCount(); component > count; --component)
    SetHL7Value(std::string(), component, 0);
}

// Replaces the whole list without reading the stored one. FEntries is cleared before value is
// read, so value must be a list other than the one Values returns.
void THL7OBR20QLD::SetValues(const TStringList& value) {
  FEntries.Clear();
  for (int index = 0; index < value.Count(); ++index) FEntries.Add(value[index]);
  WriteEntries();
}

// The stored entries are read first, since WriteEntries replaces the whole field. An empty value
// removes the name, a known name is changed in its place, and a new one goes to the end: "A=1,B=2"
// with B and "3" becomes "A=1,B=3".
void THL7OBR20QLD::AddEntry(const std::string& name, const std::string& value) {
  ReadEntries();
  const int index = FEntries.IndexOfName(name);
  if (value.empty()) {
    // Every entry of the name goes, or a second one would be read in its place.
    for (int entry = index; entry >= 0; entry = FEntries.IndexOfName(name)) FEntries.Delete(entry);
  } else if (index >= 0) {
    FEntries.Put(index, name + "=" + value);
  } else {
    FEntries.Add(name + "=" + value);
  }
  WriteEntries();
}

// Converts what is stored as well as setting the flag. Reading accepts either form, so the entries
// survive the change: "A=1,B=2" with the flag turned off is written as two components.
void THL7OBR20QLD::SetStandardsCompliant(bool value) {
  FStandardsCompliant = value;
  ReadEntries();
  WriteEntries();
}

std::string THL7OBR20QLD::CommaList() {
  ReadEntries();
  std::string joined;
  for (int index = 0; index < FEntries.Count(); ++index) {
    if (index > 0) joined += ',';
    joined += FEntries[index];
  }
  return joined;
}

// The old entries are not read, because SplitEntries clears the list. The text is stored in the
// form the flag asks for, so it need not be kept as comma text.
void THL7OBR20QLD::SetCommaList(const std::string& value) {
  SplitEntries(value, FEntries);
  WriteEntries();
}

// ---------------------------------------------------------------------------------------------
// THL7OBR

THL7OBR::THL7OBR(const TRef<IHL7Message>& message) : THL7OBRGen(message) {
  FHL7QLDData = std::make_unique<THL7OBR20QLD>(this);
  // Gives the child its field once, so its reads and writes go to OBR-20 whatever field the
  // segment itself has selected.
  FHL7QLDData->SetFieldNumber(kFillerField1);
  AddChild(FHL7QLDData.get());
}

THL7OBR::~THL7OBR() = default;

std::string THL7OBR::GetFiller_Field_1() { return FHL7QLDData->CommaList(); }

void THL7OBR::SetFiller_Field_1(const std::string& value) { FHL7QLDData->SetCommaList(value); }

TRef<IHL7OBR20QLD> THL7OBR::GetHL7QLDData() { return TRef<IHL7OBR20QLD>(FHL7QLDData.get()); }

bool THL7OBR::GetPKIProcessed() {
  // GetHL7Value and SetHL7Value work on the field selected last, so both PKI accessors select
  // theirs first.
  SetFieldNumber(kPKIProcessedField);
  return HL7BooleanValue(GetHL7Value(0, 0));
}

void THL7OBR::SetPKIProcessed(bool value) {
  SetFieldNumber(kPKIProcessedField);
  SetHL7Value(HL7BooleanText(value), 0, 0);
}

// Made on first use and kept, so later calls hand out the same orders object.
TRef<IOBROrders> THL7OBR::GetOBR_Orders() {
  if (!FOrders) FOrders.reset(TOBROrders::CreateForOBR(this));
  return TRef<IOBROrders>(FOrders.get());
}

// ---------------------------------------------------------------------------------------------
// AssignOBR

void AssignOBR(const TRef<IOBR>& source, const TRef<IOBR>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IOBR& from = *source;
  IOBR& to = *dest;
  to.SetSet_ID(from.GetSet_ID());
  to.SetPlacer_Order_No(from.GetPlacer_Order_No());
  to.SetFiller_Order_No(from.GetFiller_Order_No());
  to.SetUniversal_Service_ID(from.GetUniversal_Service_ID());
  to.SetPriorty(from.GetPriorty());
  to.SetRequested_Date(from.GetRequested_Date());
  to.SetObservation_Date(from.GetObservation_Date());
  to.SetObservation_End_Date(from.GetObservation_End_Date());
  to.SetCollection_Volume(from.GetCollection_Volume());
  AssignXCNList(from.GetCollector_Identifier_List(), to.GetCollector_Identifier_List());
  to.SetSpecimen_Action_Code(from.GetSpecimen_Action_Code());
  to.SetDanger_Code(from.GetDanger_Code());
  to.SetRelevent_Clinical_Info(from.GetRelevent_Clinical_Info());
  to.SetSpecimen_Received_Date(from.GetSpecimen_Received_Date());
  to.SetSpecimen_Source(from.GetSpecimen_Source());
  AssignXCNList(from.GetOrdering_Provider_List(), to.GetOrdering_Provider_List());
  AssignXTNList(from.GetOrder_Callback_Phone_No_List(), to.GetOrder_Callback_Phone_No_List());
  to.SetPlacer_Field_1(from.GetPlacer_Field_1());
  to.SetPlacer_Field_2(from.GetPlacer_Field_2());
  // Between two THL7OBR objects this passes as comma text, and the destination then stores it in
  // the form its own flag asks for.
  to.SetFiller_Field_1(from.GetFiller_Field_1());
  to.SetFiller_Field_2(from.GetFiller_Field_2());
  to.SetResult_Status_Date(from.GetResult_Status_Date());
  to.SetCharge_Practice(from.GetCharge_Practice());
  to.SetDiagnostic_Serv_Sect_ID(from.GetDiagnostic_Serv_Sect_ID());
  to.SetResult_Status(from.GetResult_Status());
  to.SetParent_Result(from.GetParent_Result());
  for (std::int32_t index = 0, count = from.QuantityTiming_Count(); index < count; ++index)
    to.SetQuantityTiming(index, from.GetQuantityTiming(index));
  AssignXCNList(from.GetResult_Copies_To_List(), to.GetResult_Copies_To_List());
  to.SetParent(from.GetParent());
  to.SetTransport_Mode(from.GetTransport_Mode());
  AssignCEList(from.GetReason_For_Study_List(), to.GetReason_For_Study_List());
  to.SetPrincipal_Result_Interpreter(from.GetPrincipal_Result_Interpreter());
  for (std::int32_t index = 0, count = from.Assistant_Result_Interpreter_Count(); index < count;
       ++index)
    to.SetAssistant_Result_Interpreter(index, from.GetAssistant_Result_Interpreter(index));
  for (std::int32_t index = 0, count = from.Technician_Count(); index < count; ++index)
    to.SetTechnician(index, from.GetTechnician(index));
  for (std::int32_t index = 0, count = from.Transcriptionist_Count(); index < count; ++index)
    to.SetTranscriptionist(index, from.GetTranscriptionist(index));
  to.SetScheduled_Date(from.GetScheduled_Date());
  to.SetNo_Sample_Containers(from.GetNo_Sample_Containers());
  for (std::int32_t index = 0, count = from.Transport_Logistics_Count(); index < count; ++index)
    to.SetTransport_Logistic(index, from.GetTransport_Logistic(index));
  for (std::int32_t index = 0, count = from.Collectors_Comment_Count(); index < count; ++index)
    to.SetCollectors_Comment(index, from.GetCollectors_Comment(index));
  to.SetTransport_Arrangement_Responsibility(from.GetTransport_Arrangement_Responsibility());
  to.SetTransport_Arranged(from.GetTransport_Arranged());
  to.SetEscort_Required(from.GetEscort_Required());
  for (std::int32_t index = 0, count = from.Planned_Patient_Transport_Comment_Count();
       index < count; ++index)
    to.SetPlanned_Patient_Transport_Comment(index, from.GetPlanned_Patient_Transport_Comment(index));
  to.SetProcedure_Code(from.GetProcedure_Code());
  AssignCEList(from.GetProcedure_Code_Modifier_List(), to.GetProcedure_Code_Modifier_List());
}

}  // namespace halyard
