// The client dataset over server tables and its master-file update.
#include "hl7client/datasets/HL7ClientDataSet.h"

#include "collections/CollectionsExceptions.h"
#include "collections/HDValue.h"
#include "core/DateUtils.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMFAGen.h"
#include "hl7/IMFEGen.h"
#include "hl7/IMFIGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/HL7ClientExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

struct TTableKey {
  const char* Table;
  const char* Key;
};

constexpr TTableKey kTableKeys[] = {
    {"HL7MASTER_TABLES", "TABLE_NUMBER"}, {"HL7PID_LOOKUP", "PID_KEY"},
    {"ASSIGNER", "ASSIGNERID"},           {"COLUMNVALUE", "COLUMNVALUEID"},
    {"RECORD", "RECORDID"},               {"CHANGELOG", "LOGID"},
    {"HL7RESOURCEGROUPING", "RGS_KEY"},
};

constexpr const char* kUpdateNumberField = "UPDNO";
constexpr const char* kCreateDateField = "Create_Date";

bool IsNullValue(const TVariant& value) {
  return value.VType == varNull || value.VType == varEmpty;
}

std::string NowAsMFNTime() { return DateTimeToHL7TS(Now(), 5, true); }

}  // namespace

std::string KeyFieldForTable(const std::string& tableName) {
  for (const TTableKey& entry : kTableKeys)
    if (tableName == entry.Table) return entry.Key;
  return "GUID_KEY";
}

// ---------------------------------------------------------------------------------------------
// Values between fields and HL7 text

std::string FieldToHL7Text(const TClientTable& table, std::int32_t field, const TVariant& value) {
  if (IsNullValue(value)) return {};
  const TFieldType type = table.FieldDefs()[static_cast<std::size_t>(field)].DataType;
  switch (type) {
    case TFieldType::ftDate:
      return DateTimeToHL7Date(value.Float);
    case TFieldType::ftTime:
      return DateTimeToHL7TM(value.Float, 7, false);
    case TFieldType::ftTimeStamp:
      return DateTimeToHL7TS(value.Float, 5, false);
    case TFieldType::ftBlob:
      return Base64EncodeAnsi(value.Text);
    default:
      return VariantAsString(value, type);
  }
}

void HL7TextToField(TClientTable& table, std::int32_t field, const std::string& text) {
  if (text.empty()) {
    table.SetValue(field, TVariant::OfKind(varNull));
    return;
  }
  const TFieldType type = table.FieldDefs()[static_cast<std::size_t>(field)].DataType;
  TVariant date = TVariant::OfKind(varDate);
  switch (type) {
    case TFieldType::ftDate:
      date.Float = HL7DTToDateTime(text);
      table.SetValue(field, date);
      return;
    case TFieldType::ftTime:
      date.Float = HL7TMToTime(text);
      table.SetValue(field, date);
      return;
    case TFieldType::ftTimeStamp:
      date.Float = HL7TSToDateTime(text, 0);
      table.SetValue(field, date);
      return;
    default:
      break;
  }
  if (FieldTypeStorage(type) == TFieldStorage::Bytes) {
    // Every large-object type comes base64-encoded.
    TVariant bytes = TVariant::OfKind(varString);
    bytes.Text = Base64DecodeAnsi(text);
    table.SetValue(field, std::move(bytes));
    return;
  }
  table.SetAsString(field, text);
}

// ---------------------------------------------------------------------------------------------
// THL7ClientDataSet

void THL7ClientDataSet::SetTableName(const std::string& value) {
  if (SameText(value, FTableName)) return;
  // Another table: nothing of the old one may shape the next fetch.
  SetDataNull();
  ClearFieldDefs();
  FTableName = value;
  FCriteria.clear();
}

void THL7ClientDataSet::AddSelectionCriteria(const std::string& nameOfField,
                                             const std::string& relationalOperator,
                                             const std::string& value, const std::string& andOr) {
  FCriteria.push_back({nameOfField, relationalOperator, value, andOr});
  SetDataNull();
}

void THL7ClientDataSet::SetLoadSegmentStringOnDemand(bool value) {
  if (value == FLoadSegmentStringOnDemand) return;
  if (!value && ChangeCount() > 0) throw EDBClient(kChangesPending, kChangesPendingCode);
  FLoadSegmentStringOnDemand = value;
  if (!value && Active()) Refetch();
}

void THL7ClientDataSet::BuildVirtualTableQuery(THL7ComboBase& combo) const {
  combo.Clear();
  combo.HL7Decoder().SetIndividualMessages(false);
  combo.AddSegment("FHS");
  combo.AddSegment("BHS");
  combo.AddMSH("VQQ", "Q01");
  TRef<IVTQ> vtq = Supports<IVTQ>(combo.AddSegment("VTQ"));
  vtq->SetQuery_Tag(UpperCase(FTableName));
  // "SSOD": the rows come without their segment strings, which LoadSegmentString fetches.
  if (FLoadSegmentStringOnDemand) vtq->SetQuery_Format_Code("SSOD");
  vtq->GetQuery_Name()->SetIdentifier("VIRTUAL_TABLE_QUERY");
  for (std::size_t index = 0; index < FCriteria.size(); ++index) {
    TRef<IHL7QSC> qsc = vtq->GetSelection_Criteria(static_cast<std::int32_t>(index));
    qsc->SetNameOfField(FCriteria[index].NameOfField);
    qsc->SetRelationalOperator(FCriteria[index].RelationalOperator);
    qsc->SetValue1(FCriteria[index].Value);
    qsc->SetRelationalConjunction(FCriteria[index].AndOr);
  }
  combo.AddSegment("BTS");
  combo.AddSegment("FTS");
}

void THL7ClientDataSet::RaiseUnexpected(const std::string& reason) const {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                    kUnexpectedTableReply, {FTableName, reason});
}

TClientTablePacket THL7ClientDataSet::ReadTableReply(THL7ComboBase& reply) {
  // The rows are read through a table of their own, so a failure leaves this one as it was.
  TClientTable rows;
  for (const TFieldDef& def : FieldDefs()) rows.AddFieldDef(def.Name, def.DataType, def.Size);
  THL7MsgTranslator& translator = reply.HL7Decoder();
  translator.SetIndividualMessages(true);
  const std::int32_t messages = translator.MessageCount();
  HALYARD_ASSERT(messages <= 1, kOneTablePerMessage);
  if (messages == 1) translator.SetMessageIndex(0);
  bool columns = false;
  rows.SetLogChanges(false);
  const std::int32_t count = messages == 1 ? translator.GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (SameText(name, "RDF")) {
      TRef<IRDF> rdf = Supports<IRDF>(translator.GetSegment(index));
      HALYARD_ASSERT(rdf, "RDF is nil");
      if (columns) continue;
      if (rows.FieldCount() == 0) {
        for (std::int32_t column = 0; column < rdf->GetColumn_Desc_Count(); ++column) {
          TRef<IHL7RCD> rcd = rdf->GetColumn_Desc(column);
          const std::string dataType = rcd->GetHL7DataType();
          TFieldType type = TFieldType::ftWideString;
          if (!dataType.empty() && dataType != "ST" &&
              (!TryFieldTypeFromName(dataType, type) ||
               FieldTypeStorage(type) == TFieldStorage::None))
            RaiseUnexpected(Format("column %s has the unknown type %s",
                                   {rcd->GetHL7ItemNumber(), dataType}));
          if (type == TFieldType::ftString) type = TFieldType::ftWideString;
          try {
            rows.AddFieldDef(rcd->GetHL7ItemNumber(), type,
                             StrToIntDef(rcd->GetMaximumColumnWidth(), 0));
          } catch (const EClientTableError& e) {
            RaiseUnexpected(e.Message());
          }
        }
      }
      rows.CreateDataSet();
      columns = true;
    } else if (SameText(name, "RDT")) {
      TRef<IRDT> rdt = Supports<IRDT>(translator.GetSegment(index));
      HALYARD_ASSERT(rdt, "RDT is nil");
      if (!columns) RaiseUnexpected("rows before the column descriptions");
      try {
        rows.Append();
        const std::int32_t fields = rdt->GetField_Count();
        for (std::int32_t field = 0; field < fields; ++field) {
          const std::string text = rdt->GetField_Value(field);
          if (text.empty()) continue;
          if (field >= rows.FieldCount())
            RaiseUnexpected(Format("a row with more values than the %d columns",
                                   {rows.FieldCount()}));
          HL7TextToField(rows, field, text);
        }
        rows.Post();
      } catch (const Exception& e) {
        if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kAddDataLocation, true);
        throw;
      }
    } else if (SameText(name, "ERR")) {
      TRef<IERR> err = Supports<IERR>(translator.GetSegment(index));
      std::string text;
      if (err && err->GetError_Code_Count() > 0)
        text = err->GetError_Code(0)->GetCodeIdentifyingError()->GetText();
      throw EQDException(Format("Error: %s", {text}));
    }
  }
  if (!columns) RaiseUnexpected("no column descriptions");
  return rows.Data();
}

void THL7ClientDataSet::FetchRecords() {
  if (BeforeGetRecords) BeforeGetRecords();
  THL7Combo combo;
  BuildVirtualTableQuery(combo);
  combo.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  TClientTablePacket packet = ReadTableReply(combo);
  const bool logging = LogChanges();
  SetData(std::move(packet));
  SetLogChanges(logging);
  if (AfterGetRecords) AfterGetRecords();
}

void THL7ClientDataSet::SendUpdates(std::int32_t) {
  if (BeforeApplyUpdates) BeforeApplyUpdates();
  TMFNDataset update;
  update.ApplyUpdates(*this, UpperCase(FTableName), 0);
  if (AfterApplyUpdates) AfterApplyUpdates();
}

void THL7ClientDataSet::Refetch() {
  Close();
  SetDataNull();
  Open();
}

void THL7ClientDataSet::LoadSegmentString() {
  if (!Active() || ChangeCount() > 0 || RecNo() < 0) return;
  std::vector<std::int32_t> blobs;
  for (std::int32_t field = 0; field < FieldCount(); ++field)
    if (FieldDefs()[static_cast<std::size_t>(field)].DataType == TFieldType::ftBlob)
      blobs.push_back(field);
  if (blobs.empty()) return;
  const std::string keyName = KeyFieldForTable(FTableName);
  const std::int32_t key = FieldIndex(keyName);
  THL7ClientDataSet record;
  record.SetTableName(FTableName);
  record.AddSelectionCriteria(keyName, "EQ", AsString(key), "");
  record.Open();
  const bool logging = LogChanges();
  SetLogChanges(false);
  try {
    bool editing = false;
    for (const std::int32_t field : blobs) {
      if (field >= record.FieldCount() || record.RecordCount() == 0 ||
          !SameText(record.FieldDefs()[field].Name, FieldDefs()[field].Name))
        continue;
      const TVariant& fetched = record.Value(field);
      if (fetched.Text == Value(field).Text && fetched.VType == Value(field).VType) continue;
      if (State() == TClientTableState::dsBrowse) {
        Edit();
        editing = true;
      }
      SetValue(field, fetched);
    }
    if (editing) Post();
  } catch (...) {
    Cancel();
    SetLogChanges(logging);
    throw;
  }
  SetLogChanges(logging);
}

// ---------------------------------------------------------------------------------------------
// TMFNDataset

void TMFNDataset::BuildUpdateHeader(const std::string& tableName) {
  Clear();
  FErrorText = kDatabaseUpdateFailed;
  AddMSH("MFN", "Z02");
  TRef<IMFI> mfi = Supports<IMFI>(AddSegment("MFI"));
  TRef<IHL7CE> identifier = mfi->GetMF_Identifier();
  identifier->SetIdentifier(tableName);
  identifier->SetNameOfCodingSystem("TABLE_NAME");
  mfi->GetMF_Application_Identifier()->SetUniversalID(IntToStr(FMaxErrors));
  mfi->SetFile_Level_Event_Code("UPD");
  mfi->SetEntered_DateTime(NowAsMFNTime());
  mfi->SetResponse_Level_Code("AL");
}

bool TMFNDataset::ApplyUpdates(TClientTable& dataSet, const std::string& tableName,
                               std::int32_t maxErrors) {
  const std::int32_t key = dataSet.FieldIndex(KeyFieldForTable(tableName));
  FMaxErrors = maxErrors;
  const std::vector<TDeltaRecord> delta = dataSet.Delta();
  if (delta.empty()) return true;
  const std::int32_t updateNumber = dataSet.FindField(kUpdateNumberField);
  BuildUpdateHeader(tableName);
  for (const TDeltaRecord& record : delta) {
    const char* eventCode = nullptr;
    switch (record.Status) {
      case TUpdateStatus::usModified:
        eventCode = "MUP";
        break;
      case TUpdateStatus::usInserted:
        eventCode = "MAD";
        break;
      case TUpdateStatus::usDeleted:
        eventCode = "MDL";
        break;
      default:
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                          kUnknownUpdateStatus);
    }
    TRef<IMFE> mfe = Supports<IMFE>(AddSegment("MFE"));
    mfe->SetRecord_Level_Event_Code(eventCode);
    mfe->SetEffective_DateTime(NowAsMFNTime());
    TRef<IRDT> rdt = AddRDT();
    // MFE-4 carries the key as it was, so the server finds the record even when the key changed.
    const std::vector<TVariant>& original = record.Original;
    const std::string keyText = FieldToHL7Text(dataSet, key, original[key]);
    TRef<IHL7CE> primaryKey = mfe->GetPrimary_Key_Value();
    primaryKey->SetIdentifier(keyText);
    primaryKey->SetAlternateIdentifier(keyText);
    if (updateNumber >= 0)
      primaryKey->SetText(FieldToHL7Text(dataSet, updateNumber, original[updateNumber]));
    for (std::int32_t field = 0; field < dataSet.FieldCount(); ++field) {
      const bool changed = record.Status == TUpdateStatus::usModified && record.Changed[field];
      rdt->SetField_Value(field, FieldToHL7Text(dataSet, field,
                                                changed ? record.Current[field] : original[field]));
    }
  }
  Execute(THL7MessageType::mtORU_W, kDefaultServerName);

  // The replies are written back together or not at all.
  const TClientTablePacket before = dataSet.Data();
  const std::int32_t recNo = dataSet.RecNo();
  const bool logging = dataSet.LogChanges();
  try {
    const TSentKeys sentKeys = SentKeys(dataSet, key);
    THL7MsgTranslator& translator = HL7Decoder();
    for (std::int32_t index = 0; index < translator.GetCount(); ++index)
      if (SameText(translator.GetSegmentName(index), "MFA"))
        ApplyReply(dataSet, key, sentKeys, translator.GetSegment(index));
  } catch (...) {
    dataSet.Cancel();
    dataSet.SetData(before);
    if (recNo >= 0) dataSet.SetRecNo(recNo);
    dataSet.SetLogChanges(logging);
    throw;
  }
  dataSet.MergeChangeLog();
  return true;
}

TMFNDataset::TSentKeys TMFNDataset::SentKeys(const TClientTable& dataSet, std::int32_t keyField) {
  TSentKeys keys;
  const std::vector<TClientTableRow>& rows = dataSet.Data().Rows;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const TClientTableRow& row = rows[index];
    const TVariant& sent =
        row.Status == TUpdateStatus::usModified ? row.Original[keyField] : row.Values[keyField];
    std::string text = FieldToHL7Text(dataSet, keyField, sent);
    std::int64_t number = 0;
    if (TryStrToInt64(text, number)) text = IntToStr(number);
    keys.emplace(std::move(text), static_cast<std::int32_t>(index));  // the first record wins
  }
  return keys;
}

void TMFNDataset::ApplyReply(TClientTable& dataSet, std::int32_t keyField,
                             const TSentKeys& sentKeys, const TRef<IInterface>& segment) {
  TRef<IMFA> mfa = Supports<IMFA>(segment);
  if (!mfa) return;
  TRef<IHL7CE> error = mfa->GetError_Return_Code();
  TRef<IHL7CE> primaryKey = mfa->GetPrimary_Key_Value();
  if (error->GetIdentifier() != "S")
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kApplyUpdatesFailed,
                                      {primaryKey->GetAlternateIdentifier(), error->GetIdentifier()});
  const std::string eventCode = mfa->GetRecord_Level_Event_Code();
  if (eventCode != "MUP" && eventCode != "MAD") return;
  // The key we sent (the record's key before this round of changes) comes back as the
  // alternate identifier; integer keys compare as numbers.
  const std::string sentKey = primaryKey->GetAlternateIdentifier();
  auto found = sentKeys.find(sentKey);
  std::int64_t number = 0;
  if (found == sentKeys.end() && TryStrToInt64(sentKey, number))
    found = sentKeys.find(IntToStr(number));
  if (found == sentKeys.end())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kCouldNotPropagate);
  const std::int32_t record = found->second;
  dataSet.SetRecNo(record);
  dataSet.Edit();
  if (eventCode == "MAD") {
    HL7TextToField(dataSet, keyField, primaryKey->GetIdentifier());
    const std::int32_t created = dataSet.FindField(kCreateDateField);
    if (created >= 0) {
      const std::string completed = mfa->GetEvent_Completion_DateTime();
      if (!completed.empty()) {
        HL7TextToField(dataSet, created, completed);
      } else {
        TVariant now = TVariant::OfKind(varDate);
        now.Float = Now();
        dataSet.SetValue(created, now);
      }
    }
  }
  const std::int32_t updateNumber = dataSet.FindField(kUpdateNumberField);
  if (updateNumber >= 0) HL7TextToField(dataSet, updateNumber, primaryKey->GetText());
  dataSet.Post();
}

void TMFNDataset::CheckForErrors() {
  THL7MsgTranslator& translator = HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (SameText(name, "ERR")) {
      ExceptionFactory().RaiseExceptionFromERR(
          this, Supports<IErrSegmentSource>(translator.GetSegment(index)));
    } else if (SameText(name, "MFA")) {
      TRef<IMFA> mfa = Supports<IMFA>(translator.GetSegment(index));
      if (mfa && mfa->GetError_Return_Code()->GetIdentifier() != "S")
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), "%s : %s",
                                          {FErrorText, mfa->GetError_Return_Code()->GetText()});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// EDBClient

EDBClient::EDBClient(const std::string& message, std::int32_t errorCode)
    : EQDException(message), FErrorCode(errorCode) {}

std::unique_ptr<Exception> EDBClient::Clone() const { return std::make_unique<EDBClient>(*this); }

void EDBClient::Raise() const { throw *this; }

}  // namespace halyard
