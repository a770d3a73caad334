// The observation request segment (OBR) with the entries of OBR-20 and its copy routine.
#include "hl7/segments/HL7OBRMessageObjects.h"

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7OBROrders.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

// Reads and writes OBR-20 as a list of name and value entries, and adds the flag of OBR-50 and the
// order details to the segment. THL7OBR owns a THL7OBR20QLD bound to field 20 and passes
// Filler_Field_1 on to it. FEntries is a working copy: reads refill it from the message, and
// changes to it end in WriteEntries. The stored form decides how the field is read,
// FStandardsCompliant how it is written.
constexpr const char* kQLDLogSource = "THL7OBR20QLD";
constexpr std::int32_t kFillerField1 = 20;
constexpr std::int32_t kPKIProcessedField = 50;

// Splits at every "," and trims each piece; a "," at the very end adds no empty entry.
void SplitEntries(const std::string& text, TStringList& entries) {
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
    // "A=1,,B=2" gives three entries with an empty one in the middle, while "A=1," gives just
    // "A=1".
    if (start == text.size()) return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7OBR20QLD

THL7OBR20QLD::THL7OBR20QLD(THL7MessageBase* segment) : THL7MessageBase(segment) {}

const TStringList& THL7OBR20QLD::Values() {
  ReadEntries();
  return FEntries;
}

void THL7OBR20QLD::ReadEntries() {
  FEntries.Clear();
  SetRepeatNo(0);
  if (HL7ComponentCount() < 1) {
    SplitEntries(GetHL7Value(0, 0), FEntries);
    return;
  }
  for (std::int32_t component = 1;; ++component) {
    std::string name = GetHL7Value(component, 1);
    // The first component without a name ends the list, so the loop needs no upper bound.
    if (name.empty()) break;
    std::string value = GetHL7Value(component, 2);
    FEntries.Add(name + "=" + value);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(6, kQLDLogSource, "%s:%s", TArgs{name, value});
  }
  // A read can therefore change the message: components A/1 and B/2 become the text "A=1,B=2",
  // which the next read splits at the comma.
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
    // The first "=" ends the name, so "A=1=2" has the name "A".
    const std::size_t equals = entry.find('=');
    const std::string name = equals == std::string::npos ? entry : entry.substr(0, equals);
    SetHL7Value(name, index + 1, 1);
    SetHL7Value(FEntries.Values(name), index + 1, 2);
  }
  // Entries of a longer list written before would be read again after the new ones.
  for (std::int32_t component = HL7ComponentCount(); component > count; --component)
    SetHL7Value(std::string(), component, 0);
}

void THL7OBR20QLD::SetValues(const TStringList& value) {
  FEntries.Clear();
  for (int index = 0; index < value.Count(); ++index) FEntries.Add(value[index]);
  WriteEntries();
}

void THL7OBR20QLD::AddEntry(const std::string& name, const std::string& value) {
  // Starts from the field as it is now, so entries written through another object are taken into
  // account.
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

// Stores the flag before reading, because both ReadEntries and WriteEntries act on it. Turning it
// off takes "A=1,B=2" to two components, A with 1 and B with 2.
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

void THL7OBR20QLD::SetCommaList(const std::string& value) {
  SplitEntries(value, FEntries);
  WriteEntries();
}

// ---------------------------------------------------------------------------------------------
// THL7OBR

THL7OBR::THL7OBR(const TRef<IHL7Message>& message) : THL7OBRGen(message) {
  FHL7QLDData = std::make_unique<THL7OBR20QLD>(this);
  FHL7QLDData->SetFieldNumber(kFillerField1);
  AddChild(FHL7QLDData.get());
}

// The header only declares TOBROrders, and unique_ptr needs the full type to delete it, so the
// destructor is defined here where that type is known.
THL7OBR::~THL7OBR() = default;

std::string THL7OBR::GetFiller_Field_1() { return FHL7QLDData->CommaList(); }

void THL7OBR::SetFiller_Field_1(const std::string& value) { FHL7QLDData->SetCommaList(value); }

TRef<IHL7OBR20QLD> THL7OBR::GetHL7QLDData() { return TRef<IHL7OBR20QLD>(FHL7QLDData.get()); }

bool THL7OBR::GetPKIProcessed() {
  // GetHL7Value acts on the segment's current field, so the field number has to be set first.
  SetFieldNumber(kPKIProcessedField);
  return HL7BooleanValue(GetHL7Value(0, 0));
}

void THL7OBR::SetPKIProcessed(bool value) {
  SetFieldNumber(kPKIProcessedField);
  SetHL7Value(HL7BooleanText(value), 0, 0);
}

TRef<IOBROrders> THL7OBR::GetOBR_Orders() {
  if (!FOrders) FOrders.reset(TOBROrders::CreateForOBR(this));
  return TRef<IOBROrders>(FOrders.get());
}

}  // namespace halyard
