// The SPQ^Z22 exchange of the local repository.
#include "repository/DataRepositoryHL7Producer.h"

#include <vector>

#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebCommon.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/lookups/SPRReply.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RepositoryExceptions.h"
#include "repository/UserCodesSQLite.h"

namespace halyard {
namespace {

// The reply's segments as ER7 lines.
std::vector<std::string> ReplyLines(const std::string& reply) {
  // CR and LF both end a line, and empty pieces are dropped. "MSH|a\r\nRDT|1\r" therefore gives
  // two lines, with no blank one between or after them.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < reply.size()) {
    std::size_t end = reply.find_first_of("\r\n", start);
    if (end == std::string::npos) end = reply.size();
    if (end > start) lines.push_back(reply.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Without a '|' the find returns npos and the whole line is the name.
std::string LineName(const std::string& line) { return line.substr(0, line.find('|')); }

// Field `n` of a segment line (MSH counts its field separator as field 1).
std::string LineField(const std::string& line, std::size_t n) {
  // For "RDT|7|x" and n = 1 the loop passes one '|', leaving start at 4, and the result is "7". In
  // an MSH the separator itself is field 1, so field 14 lies behind the 13th '|'. A field beyond
  // the end of the line is empty, which callers can't tell from one sent empty.
  const bool msh = LineName(line) == "MSH";
  std::size_t index = msh ? n - 1 : n;
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = line.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return line.substr(start, line.find('|', start) - start);
}

// Text that can't be read as a boolean, the empty text included, gives the default.
bool ReadBoolean(const std::string& text, bool defaultValue) {
  bool value = defaultValue;
  return TryStrToBool(text, value) ? value : defaultValue;
}

// Keeps empty parts, so positions stay fixed: "a$$b" gives "a", "" and "b". The result has at
// least one part, even for an empty text.
std::vector<std::string> SplitDollar(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('$', start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Does nothing when the framework has no log.
void Trace(const std::string& title, const std::string& message) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(7, title, message);
}

// Sends the built request on "DEFAULT" and checks the reply, tracing both.
void ExchangeZ22(THL7SPRZ22& request, const std::string& operation) {
  Trace("SPQ-Z22 HL7 Request (" + operation + ")", request.AsString());
  // The reply replaces the request in the same container, so the request has to be traced before
  // this call.
  request.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  // Traced ahead of the error check, so that a reply which makes the check raise is in the log
  // too.
  Trace("SPQ-Z22 HL7 Response (" + operation + ")", request.AsString());
  request.CheckForErrors();
}

// Runs the exchanges with a fresh request object per call: build the request, send it through
// ExchangeZ22, then read the reply as plain ER7 lines. The class has no fields; what an update
// changes is kept by the writer passed in, and user codes by their own pooled database.
class TDataRepositoryHL7Producer : public TebInterfacedObject,
                                   public virtual IDataRepositoryHL7Producer {
 public:
  void UpdateData(IDataRepositoryWriter& writer, const std::string& tableName) override {
    THL7SPRZ22 request;
    request.RetrieveTableData(writer, tableName);
    ExchangeZ22(request, "UpdateData");
    const std::string reply = request.AsString();
    // Set on the writer's database before the rows are stored. When the writer is released, the
    // pool compares this identifier with its own and takes over a changed one.
    writer.SetDatabaseIdentifier(DataRepositoryReplyIdentifier(reply));
    StoreDataRepositoryUpdateReply(writer, tableName, reply);
  }

  TRef<IDataRepositoryTableMetaData> RetrieveTableMetaData() override {
    THL7SPRZ22 request;
    request.RetrieveTableMetaData();
    ExchangeZ22(request, "RetrieveTableMetaData");
    const std::string reply = request.AsString();
    TRef<IDataRepositoryTableMetaData> metaData =
        NewDataRepositoryTableMetaData(DataRepositoryReplyIdentifier(reply));
    for (const std::string& line : ReplyLines(reply)) {
      if (!SameText(LineName(line), "RDT")) continue;
      // Fields missing from a row don't reject it: field 3 falls back to 0 and field 4 to true.
      metaData->Add(LineField(line, 1), "UNKNOWN", LineField(line, 2),
                    StrToIntDef(LineField(line, 3), 0), ReadBoolean(LineField(line, 4), true),
                    LineField(line, 5));
    }
    return metaData;
  }

  // Sends the locally held user codes and deletes those the master confirms by key. Codes it does
  // not name in an RDT stay stored and go out again with the next send.
  std::int32_t SendUserCodesToMaster() override {
    THL7SPRZ22 request;
    request.SendUserCodesToMaster();
    TRef<IUserCodesPooledItem> userCodes = DataRepositoryUserCodes();
    // The rows are appended to the request already built, so the header segments come first. A
    // count of 0 ends the call before anything is sent.
    if (userCodes->Database().RetrieveAllData(kUserCodesTable, request.HL7Decoder()) == 0)
      return 0;
    ExchangeZ22(request, "SendUserCodesToMaster");
    std::int32_t accepted = 0;
    for (const std::string& line : ReplyLines(request.AsString())) {
      if (LineName(line) != "RDT") continue;
      int key = 0;
      // A row whose first field is no integer confirms nothing: it is neither deleted nor counted.
      if (!TryStrToInt(LineField(line, 1), key)) continue;
      userCodes->Database().DeleteData(kUserCodesTable, key);
      ++accepted;
    }
    return accepted;
  }

  std::string RetrieveNewDataRepositoryName() override {
    THL7SPRZ22 request;
    request.RetrieveNewDataRepositoryName();
    // An error reply is answered with the default name; exceptions of other types, such as a
    // failed connection might raise, go on to the caller.
    try {
      ExchangeZ22(request, "RetrieveNewDataRepositoryName");
    } catch (const EHL7ResponseException&) {
      return kDefaultDataRepositoryName;
    }
    std::string name;
    for (const std::string& line : ReplyLines(request.AsString())) {
      if (LineName(line) != "RDT") continue;
      const std::string base = LineField(line, 1);
      // With several rows the last non-empty name wins; "Main" becomes "Main.db3".
      if (!base.empty()) name = base + ".db3";
    }
    return name;
  }
};

// Unlike the lenient field readers above, this one raises: a row stored under a made-up key could
// overwrite another row.
std::int32_t RowKey(const std::string& line) {
  const std::string text = LineField(line, 1);
  int key = 0;
  if (!TryStrToInt(text, key))
    throw EDataRepository("Data repository row key \"%s\" is not an integer", {text});
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7SPRZ22

void THL7SPRZ22::BuildZ22(const std::string& procedureName) {
  // Clearing the container and the parameter count together lets one object build several requests
  // in turn, each numbering its parameters from 1.
  Clear();
  FZ22ParamCount = 0;
  HL7Decoder().SetIndividualMessages(false);
  AddMSH("SPQ", "Z22");
  AddSPR(kDataRepositoryQueryTag, procedureName, "L");
}

void THL7SPRZ22::AddZ22Param(const std::string& name, const std::string& value) {
  // The count is raised before use, so the first parameter after BuildZ22 gets number 1 and the
  // next number 2.
  WriteSPRParameter(*this, ++FZ22ParamCount, name, {value});
}

// Reads the stored pointer through the handle passed in; UpdateData passes its writer, so the
// pointer is read under the same write lock as the later store.
void THL7SPRZ22::RetrieveTableData(IDataRepositoryReader& reader, const std::string& tableName) {
  BuildZ22("DATA_UPDATE");
  AddZ22Param("TableName", tableName);
  // A table not held yet has no pointer of its own: the server starts from its first row.
  TDataRepositorySQLiteTable& database = reader.Database();
  AddZ22Param("DSC", database.TableExists(tableName)
                         ? database.RetrieveContinuationPointerMetaData(tableName)
                         : std::string());
}

void THL7SPRZ22::RetrieveTableMetaData() {
  BuildZ22("RETRIEVE_TABLE_META_DATA");
  AddZ22Param("Version", "V2");
}

void THL7SPRZ22::SendUserCodesToMaster() { BuildZ22("SendUserCodesToMaster"); }

void THL7SPRZ22::RetrieveNewDataRepositoryName() {
  BuildZ22("RETRIEVE_NEW_DATAREPOSITORY_NAME");
}

// ---------------------------------------------------------------------------------------------

TRef<IDataRepositoryHL7Producer> NewDataRepositoryHL7Producer() {
  return MakeRef<TDataRepositoryHL7Producer>();
}

// Empty when the reply has no MSH or its MSH ends before field 14.
std::string DataRepositoryReplyIdentifier(const std::string& reply) {
  for (const std::string& line : ReplyLines(reply))
    if (LineName(line) == "MSH") return LineField(line, 14);
  return {};
}

void StoreDataRepositoryUpdateReply(IDataRepositoryWriter& writer, const std::string& tableName,
                                    const std::string& reply) {
  TDataRepositorySQLiteTable& database = writer.Database();
  // The rows and the pointer go together or not at all: a batch stored without its pointer
  // would be fetched and stored again, and a kill half-way would leave half a batch.
  database.BeginBatch();
  try {
    const std::vector<std::string> lines = ReplyLines(reply);
    // Rows with new keys are gathered here and inserted together after the loop, while rows with
    // known keys are updated at once.
    TRef<IDataRepositoryDataList> rows = NewDataRepositoryDataList();
    bool haveDSC = false;
    std::string pointer;
    for (const std::string& line : lines) {
      const std::string name = LineName(line);
      if (name == "RDF") {
        // The definition matters just for a table not held yet; for a known table the RDF is
        // passed over and its stored columns stay.
        if (database.TableExists(tableName)) continue;
        const std::string* qak = nullptr;
        // The whole reply is searched for the QAK, so it may stand before or after the RDF.
        for (const std::string& other : lines)
          if (LineName(other) == "QAK") {
            qak = &other;
            break;
          }
        if (!qak)
          throw EDataRepository("Data repository reply for new table \"%s\" has no QAK segment",
                                {tableName});
        // The query tag comes back with settings behind '$' signs: the second part switches
        // full-text search, the third is the unique identifier. A tag without '$' gives one part,
        // hence full-text search on and an empty identifier.
        const std::vector<std::string> parts = SplitDollar(LineField(*qak, 1));
        database.AddTable(tableName, line, ReadBoolean(parts.size() > 1 ? parts[1] : "", true),
                          parts.size() > 2 ? parts[2] : "");
      } else if (name == "RDT") {
        const std::int32_t key = RowKey(line);
        // For a new table the RDF has to come before its RDT lines, as the table must exist by the
        // time its keys are looked up.
        if (database.Exists(tableName, key))
          database.UpdateData(tableName, key, line);
        else
          rows->Add(TDataRepositoryRowData::CreateValued(key, line));
      } else if (name == "DSC") {
        // Noted apart from the pointer's value, because a DSC with an empty pointer is accepted
        // while a reply without a DSC is not.
        haveDSC = true;
        pointer = LineField(line, 1);
      }
    }
    if (!haveDSC)
      throw EDataRepository("Data repository reply for table \"%s\" has no DSC segment",
                            {tableName});
    // Skipped when the reply brought no new rows; the pointer is still stored.
    if (rows->Count() > 0) database.AddData(tableName, rows);
    database.UpdateContinuationPointerMetadata(tableName, pointer);
    database.CommitBatch();
  } catch (const Exception& e) {
    // Rolled back before logging, so the batch is already undone should writing to the log fail.
    database.RollbackBatch();
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, kUnableToUpdateDataRepository, std::string(e.what()));
    throw;
  } catch (...) {
    // Exceptions outside the framework's own hierarchy must close the batch too; they have no
    // common text to log.
    database.RollbackBatch();
    throw;
  }
}

}  // namespace halyard
