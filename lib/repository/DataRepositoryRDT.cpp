// Repository rows as RDT segments, lists of rows and the order-code view.
#include "repository/DataRepositoryRDT.h"

#include <array>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilMessages.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {

namespace {

// A detached row whose message takes empty fields, so that an empty delete date or value is
// written rather than skipped.
TRef<IRDT> NewRewritableRDT() {
  THL7ComboBase container;
  // Must be set before the segment is added, because the row built here is written to at once,
  // first with an empty delete date.
  container.HL7Message().SetRewritable(true);
  return container.AddRDT();
}

// Tries the HL7 form first and the local date format only when that fails. `value` means something
// only when the result is true.
bool ReadRowDate(const std::string& text, TDateTime& value) {
  if (TryGetHL7TSDateTime(text, value)) return true;
  return TryStrToDateTime(text, value);
}

// A coding system with up to two accepted names. ValueIndex counts row values from 0, not RDT
// fields: value 7 sits in RDT-10.
struct TOrderCodingSystem {
  const char* Names[2];
  std::int32_t ValueIndex;
};

// Value indexes run from 7 to 21 without gaps, after the values that OrderCodeCEFromRow reads by
// fixed index (0, 3, 5 and 6). Moving an entry to another index changes which column of stored
// rows is read as that system's code.
constexpr std::array<TOrderCodingSystem, 15> kOrderCodingSystems = {{
    {{"SCT", nullptr}, 7},
    {{"SCT_AU", nullptr}, 8},
    {{"SCTValueDomain", nullptr}, 9},
    {{"LN", "LOINC"}, 10},
    {{"AUSPATH", nullptr}, 11},
    {{"SPIA_NHDA", nullptr}, 12},
    {{"ICD-10-AM_Code", nullptr}, 13},
    {{"ICD-10-AM_Map", nullptr}, 14},
    {{"ICD-O", nullptr}, 15},
    {{"AUSMBS", nullptr}, 16},
    {{"Sonic", nullptr}, 17},
    {{"QML_Primary", nullptr}, 18},
    {{"Mater", nullptr}, 19},
    {{"Medlab", nullptr}, 20},
    {{"Docle", nullptr}, 21},
}};

// The row's code in `codingSystem`; empty for an unknown system or a row too short.
std::string OrderCodeIn(const TRef<IDataRepositoryRDT>& row, const std::string& codingSystem) {
  const std::int32_t index = OrderCodeValueIndex(codingSystem);
  // A short row gives an empty code instead of the exception GetValue would raise. AUSPATH, for
  // example, has index 11 and needs a row of at least 12 values.
  if (index < 0 || index >= row->Count()) return {};
  return row->GetValue(index);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDataRepositoryRDT

TDataRepositoryRDT::TDataRepositoryRDT(std::int32_t key) : FRDT(NewRewritableRDT()) {
  FRDT->SetField_Value(0, std::to_string(key));
  // Writing the empty delete date gives the row its second field, so that the first Add lands in
  // value 0.
  FRDT->SetField_Value(1, "");
}

// Delegates first because SetRDT copies into FRDT, which must exist by then. Key 0 is just the
// starting content that the copy replaces.
TDataRepositoryRDT::TDataRepositoryRDT(const TRef<IRDT>& rdt) : TDataRepositoryRDT(0) {
  SetRDT(rdt);
}

std::int32_t TDataRepositoryRDT::GenerateNewKey() { return NewDataRepositoryLocalID(); }

// Copies the fields into the row's own segment instead of keeping the caller's reference.
void TDataRepositoryRDT::SetRDT(const TRef<IRDT>& rdt) {
  AssignRDT(rdt, FRDT, false, THL7Version::hl7v_unknown);
}

std::string TDataRepositoryRDT::AsString() { return THL7ComboBase::SegmentString("RDT", FRDT); }

void TDataRepositoryRDT::SetAsString(const std::string& text) {
  TRef<IRDT> parsed;
  THL7ComboBase::SegmentFromString("RDT", text, parsed);
  SetRDT(parsed);
}

// `fields` counts RDT fields, so the key needs 1 and value i needs i + 3. A missing segment and a
// short one raise different messages.
void TDataRepositoryRDT::CheckFields(std::int32_t fields) {
  if (!FRDT) throw EDataRepositoryRDT(kRDTNotAssigned);
  if (FRDT->GetField_Count() < fields) throw EDataRepositoryRDT(kRDTFieldCountIncorrect);
}

// Raises when the segment is missing, has no fields or holds a key that is no whole number.
// Valid() tests the same conditions without raising.
std::int32_t TDataRepositoryRDT::Key() {
  CheckFields(1);
  int key = 0;
  if (!TryStrToInt(FRDT->GetField_Value(0), key)) throw EDataRepositoryRDT(kRDTUnableToGetKey);
  return key;
}

void TDataRepositoryRDT::SetKey(std::int32_t key) {
  CheckFields(1);
  FRDT->SetField_Value(0, std::to_string(key));
}

TDateTime TDataRepositoryRDT::DeleteDate() {
  CheckFields(1);
  const std::string text = FRDT->GetField_Value(1);
  // An empty field means the row is not deleted, which the result 0 stands for. Text that neither
  // date format reads raises instead of passing as not deleted.
  if (text.empty()) return 0;
  TDateTime value = 0;
  if (!ReadRowDate(text, value)) throw EDataRepositoryRDT(kRDTUnableToGetDeleteDate);
  return value;
}

void TDataRepositoryRDT::SetDeleteDate(TDateTime value) {
  CheckFields(1);
  // Zero is written as an empty field, not as a formatted date, so that DeleteDate() reads it back
  // as 0.
  FRDT->SetField_Value(1, value == 0 ? std::string() : DateTimeToHL7DateOrTS(value, false));
}

std::int32_t TDataRepositoryRDT::Count() {
  if (!FRDT) return 0;
  // The key and the delete date are not values: 8 fields give 6 values. A row with a key alone
  // gives 0 rather than -1.
  return std::max(FRDT->GetField_Count() - 2, 0);
}

std::string TDataRepositoryRDT::GetValue(std::int32_t index) {
  // A negative index would reach the key or the delete date.
  if (index < 0) throw EDataRepositoryRDT(kRDTFieldCountIncorrect);
  // Value 0 is the third field, so reading value `index` needs index + 3 fields.
  CheckFields(index + 3);
  return FRDT->GetField_Value(index + 2);
}

void TDataRepositoryRDT::SetValue(std::int32_t index, const std::string& text) {
  if (index < 0) throw EDataRepositoryRDT(kRDTFieldCountIncorrect);
  // Asks for the key and delete date alone, unlike GetValue, so the index may lie beyond the
  // present values.
  CheckFields(2);
  FRDT->SetField_Value(index + 2, text);
}

std::int32_t TDataRepositoryRDT::Add(const std::string& text) {
  if (!FRDT) throw EDataRepositoryRDT(kRDTNotAssigned);
  // Appends after the last field, but not before field 2, which keeps the delete date's place free
  // in a row with a key alone. With 8 fields the text goes to field 8 and the result is 6.
  const std::int32_t field = std::max(FRDT->GetField_Count(), 2);
  FRDT->SetField_Value(field, text);
  return field - 2;
}

std::int32_t TDataRepositoryRDT::Add(std::int32_t value) { return Add(std::to_string(value)); }

std::int32_t TDataRepositoryRDT::AddDateTime(TDateTime value) {
  return Add(value == 0 ? std::string() : DateTimeToHL7DateOrTS(value, false));
}

// Gives the row a fresh key and leaves its other fields as they are, so a copy of a row can become
// a row of its own.
std::int32_t TDataRepositoryRDT::NewKey() {
  const std::int32_t key = GenerateNewKey();
  SetKey(key);
  return key;
}

bool TDataRepositoryRDT::Valid() {
  if (!FRDT) return false;
  const std::int32_t fields = FRDT->GetField_Count();
  int key = 0;
  if (fields < 1 || !TryStrToInt(FRDT->GetField_Value(0), key)) return false;
  // A row of one field has no delete date to check, so a readable key is enough.
  if (fields == 1) return true;
  const std::string deleteDate = FRDT->GetField_Value(1);
  TDateTime value = 0;
  return deleteDate.empty() || ReadRowDate(deleteDate, value);
}

bool TDataRepositoryRDT::Valid(std::int32_t minimumValueCount) {
  return Valid() && Count() >= minimumValueCount;
}

bool TDataRepositoryRDT::Retrieve(std::int32_t index, std::string& text) {
  // Cleared before the tests, so a false result does not leave the caller with an old value.
  text.clear();
  if (!Valid() || index < 0 || index >= Count()) return false;
  text = GetValue(index);
  return true;
}

TRef<IDataRepositoryRDT> NewDataRepositoryRDT() {
  return MakeRef<TDataRepositoryRDT>(TDataRepositoryRDT::GenerateNewKey());
}

TRef<IDataRepositoryRDT> NewDataRepositoryRDTForKey(std::int32_t key) {
  return MakeRef<TDataRepositoryRDT>(key);
}

TRef<IDataRepositoryRDT> DataRepositoryRDTFromRDT(const TRef<IRDT>& rdt) {
  return MakeRef<TDataRepositoryRDT>(rdt);
}

// ---------------------------------------------------------------------------------------------
// Lists

TRDTListBase::TRDTListBase() : FHL7Combo(std::make_unique<THL7ComboBase>()) {}

// Defined here because the header only declares THL7ComboBase, and the unique_ptr needs the
// complete type to delete it.
TRDTListBase::~TRDTListBase() = default;

void TRDTListBase::Refresh() {
  const std::int32_t updateNumber = FHL7Combo->HL7Decoder().GetHL7Message()->GetUpdateNumber();
  // The message's update number tells whether the positions still hold. FInitialised is needed as
  // well, because a newly loaded message could carry the same number as the one it replaced.
  if (FInitialised && updateNumber == FLastUpdateNumber) return;
  // Reset before the scan, so that a segment no longer in the message does not keep its old
  // position.
  FRDFIndex = FERRIndex = FStartRDTIndex = FEndRDTIndex = -1;
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (SameText(name, "RDF")) {
      FRDFIndex = index;
    } else if (SameText(name, "ERR")) {
      FERRIndex = index;
    } else if (SameText(name, "RDT")) {
      if (FStartRDTIndex < 0) FStartRDTIndex = index;
      FEndRDTIndex = index;
    }
  }
  FInitialised = true;
  // Read again after the scan rather than taken from `updateNumber`, so that a number moved by the
  // scan itself does not cause another scan.
  FLastUpdateNumber = FHL7Combo->HL7Decoder().GetHL7Message()->GetUpdateNumber();
}

std::int32_t TRDTList::Count() {
  Refresh();
  if (FStartRDTIndex < 0 || FEndRDTIndex < 0) return 0;
  // Relies on the RDT segments standing side by side: a first one at 2 and a last one at 6 make 5
  // rows.
  return FEndRDTIndex - FStartRDTIndex + 1;
}

TRef<IRDT> TRDTList::GetRDT(std::int32_t index) {
  // Count() also refreshes FStartRDTIndex, so it has to run before the position is worked out
  // below.
  if (index < 0 || index >= Count()) return nullptr;
  return Supports<IRDT>(FHL7Combo->HL7Decoder().GetSegment(FStartRDTIndex + index));
}

void TRDTList::Clear() {
  FHL7Combo->Clear();
  FInitialised = false;
}

std::int32_t TRDTList::Load(THL7MsgTranslator& translator) {
  // Copies through the message text, so the list and the translator do not share segments.
  FHL7Combo->LoadFromString(translator.GetHL7Message()->GetHL7MessageString());
  FInitialised = false;
  return Count();
}

TRef<IRDTList> NewRDTList() { return MakeRef<TRDTList>(); }

TDataRepositoryRDTList::TDataRepositoryRDTList() : FList(NewRDTList()) {}

TDataRepositoryRDTList::TDataRepositoryRDTList(THL7MsgTranslator& translator)
    : TDataRepositoryRDTList() {
  Load(translator);
}

TDataRepositoryRDTList::TDataRepositoryRDTList(const TRef<IRDTList>& list)
    : TDataRepositoryRDTList() {
  Load(list);
}

std::int32_t TDataRepositoryRDTList::Count() { return FList->Count(); }

// Builds a new view over a copy at each call, so changing the view leaves the list's own row as it
// was.
TRef<IDataRepositoryRDT> TDataRepositoryRDTList::GetRDT(std::int32_t index) {
  TRef<IRDT> rdt = FList->GetRDT(index);
  if (!rdt) return nullptr;
  return DataRepositoryRDTFromRDT(rdt);
}

std::int32_t TDataRepositoryRDTList::Load(THL7MsgTranslator& translator) {
  return FList->Load(translator);
}

std::int32_t TDataRepositoryRDTList::Load(const TRef<IRDTList>& list) {
  TRef<IRDTListAccess> source = Supports<IRDTListAccess>(list);
  TRef<IRDTListAccess> target = Supports<IRDTListAccess>(FList);
  // Without access to both messages nothing is loaded, and the result is the count of the rows
  // already held.
  if (source && target) {
    THL7ComboBase& from = source->GetHL7Combo();
    target->GetHL7Combo().LoadFromString(from.AsString());
  }
  return Count();
}

TRef<IDataRepositoryRDTList> NewDataRepositoryRDTList() {
  return MakeRef<TDataRepositoryRDTList>();
}

// ---------------------------------------------------------------------------------------------
// Order codes

TOrderCodeCE::TOrderCodeCE() : FCE(NewDefaultCE()) {}

TOrderCodeCE::TOrderCodeCE(const TRef<IHL7CE>& ce, const std::string& preparation)
    : TOrderCodeCE() {
  Load(ce, preparation);
}

void TOrderCodeCE::Load(const TRef<IHL7CE>& ce, const std::string& preparation) {
  AssignCE(ce, FCE, THL7Version::hl7v_unknown);
  FPreparation = preparation;
}

TRef<IOrderCodeCE> NewOrderCodeCE() { return MakeRef<TOrderCodeCE>(); }

std::int32_t OrderCodeValueIndex(const std::string& codingSystem) {
  // The first name that matches, ignoring case, decides: "loinc" and "LN" both give 10.
  for (const TOrderCodingSystem& system : kOrderCodingSystems)
    for (const char* name : system.Names)
      if (name && SameText(name, codingSystem)) return system.ValueIndex;
  return -1;
}

bool OrderCodeCEFromRow(const TRef<IDataRepositoryRDT>& row, TRef<IOrderCodeCE>& orderCode) {
  // Cleared first, so that a false result comes with a null order code.
  orderCode = nullptr;
  // Six values are the least that include value 5, the name of the primary system.
  if (!row || !row->Valid(6)) return false;
  const std::string primary = row->GetValue(5);
  // Value 5 names the column to read. With "SCT" in value 5 and "LN" in value 6, the code comes
  // from value 7 and the alternate code from value 10.
  const std::string code = OrderCodeIn(row, primary);
  if (code.empty()) return false;
  TRef<TOrderCodeCE> result = MakeRef<TOrderCodeCE>();
  result->SetPreparation(row->GetValue(3));
  TRef<IHL7CE> ce = result->CE();
  ce->SetIdentifier(code);
  ce->SetText(row->GetValue(0));
  ce->SetNameOfCodingSystem(primary);
  if (row->Count() > 6) {
    const std::string alternate = row->GetValue(6);
    const std::string alternateCode = OrderCodeIn(row, alternate);
    // An alternate system that is unknown or has no code here is left out, and the primary code
    // alone still makes a valid result.
    if (!alternateCode.empty()) {
      ce->SetAlternateIdentifier(alternateCode);
      // The row has one description, value 0, which serves both codes.
      ce->SetAlternateText(ce->GetText());
      ce->SetNameOfAlternateCodingSystem(alternate);
    }
  }
  orderCode = result;
  return true;
}

TRef<IOrderCodeCE> RDTToOrderCodeCE(const TRef<IRDT>& rdt) {
  TRef<IOrderCodeCE> orderCode;
  // The result is not looked at, because a failure leaves `orderCode` null, and that is what the
  // caller gets.
  if (rdt) OrderCodeCEFromRow(DataRepositoryRDTFromRDT(rdt), orderCode);
  return orderCode;
}

bool OrderCodeRowToCE(const TRef<IDataRepositoryRDT>& row, TRef<IHL7CE>& ce) {
  TRef<IOrderCodeCE> orderCode;
  ce = nullptr;
  if (!OrderCodeCEFromRow(row, orderCode)) return false;
  ce = orderCode->CE();
  return true;
}

std::string OrderCodeSecondValue(const TRef<IDataRepositoryRDT>& row) {
  if (!row || !row->Valid(2)) return {};
  return row->GetValue(1);
}

}  // namespace halyard
