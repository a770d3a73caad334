/*
 * Turns a slow statement into an HL7 message file and keeps the shared object that writes it.
 * RecordSlowSQL asks GetSQLPerformanceLog for that object, which is built on first request, and
 * passes the statement on. The constructor reads the settings once, so a change takes effect only
 * when the object is dropped and built anew; Reload does this by clearing the shared reference.
 * One lock admits a single builder at a time, the other guards just the reference.
 */
#include "hl7db/ebSQLPerformanceLog.h"

#include <sys/stat.h>

#include <mutex>

#include "collections/HDValue.h"
#include "config/ConfigObjectBase.h"
#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

class TSQLPerformanceLog : public TebInterfacedObject, public virtual ISQLPerformanceLog {
 public:
  TSQLPerformanceLog() {
    TRef<IFramework> framework = Framework();
    if (TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices()) {
      if (TRef<IHL7HD> facility = registrar->MyAssigningFacility()) {
        FNamespace = facility->GetNameSpaceID();
        FUniversalID = facility->GetUniversalID();
        FIDType = facility->GetUniversalIDType();
      }
    }
    std::string databasePath;
    std::string logFolder;
    {
      TConfigBracket bracket(false);
      TRef<IebStorage> storage = framework->GlobalStorage();
      databasePath = storage->ReadString("DATABASE", "PATH", "");
      logFolder = storage->ReadString("GENERAL", "SQL_LOG", "");
    }
    // LogSQL appends the file name directly, so the path has to end in a slash: a setting of
    // "/var/sql" becomes "/var/sql/".
    if (logFolder.empty())
      FSavePath = framework->Base_Directory() + "LOG/SQL/";
    else
      FSavePath = logFolder.back() == '/' ? logFolder : logFolder + "/";
    // Statement text can hold patient details: a folder made here is the owner's only.
    const bool made = !DirectoryExists(FSavePath);
    // A folder that already exists keeps its permissions. A failure of either step raises out of
    // the constructor, so GLog stays unset and the next request tries again.
    if (!ForceDirectories(FSavePath) || (made && ::chmod(FSavePath.c_str(), 0700) != 0))
      throw EInOutError("Cannot create directory '" + FSavePath + "'");
    // Splits at the first colon: "host:/data/a.db" gives server "host" and database "/data/a.db".
    // Without a colon the whole text is the server and the database stays empty.
    const std::size_t colon = databasePath.find(':');
    FServer = databasePath.substr(0, colon);
    FDatabase = colon == std::string::npos ? std::string() : databasePath.substr(colon + 1);
    FPrefix = FrameworkConfig()->ServerParameters()->GetFilePrefix();
  }

  void LogSQL(const std::string& methodName, std::int64_t executionTimeMs, const TStringList& sql,
              const std::string& xmlLog) override {
    auto message = MakeRef<THL7_Message>();
    const std::int32_t msh = message->AddSegment("MSH");
    PutHL7FieldText(*message, msh, 9, 1, 0, "SQL");
    PutHL7FieldText(*message, msh, 9, 2, 0, "X01");
    const std::int32_t rdt = message->AddSegment("RDT");
    // The position in this array fixes the RDT field number, counted from 1: the elapsed time is
    // RDT-6, the statement RDT-8, the XML log RDT-11. An entry put in the middle would shift the
    // fields after it.
    const std::string values[] = {"SLOW_SQL",  NowAsHL7TS(5, true),    FNamespace,
                                  FUniversalID, FIDType,               IntToStr(executionTimeMs),
                                  methodName,  sql.Text(),             FServer,
                                  FDatabase,   xmlLog};
    std::int32_t field = 1;
    for (const std::string& value : values) PutHL7FieldText(*message, rdt, field++, 0, 0, value);
    const std::string text = message->GetHL7MessageString();
    TAtomicFileWriter file(FSavePath + FPrefix + "_" + NewGUIDText() + ".rdt", 0600u);
    file.Write(text.data(), static_cast<std::int64_t>(text.size()));
    file.Commit();
  }

  void Reload() override;


 private:
  std::string FIDType;
  std::string FNamespace;
  std::string FSavePath;
  std::string FUniversalID;
  std::string FServer;
  std::string FDatabase;
  std::string FPrefix;
};

TebCreationLock GLock;
std::mutex GInstanceLock;
TRef<ISQLPerformanceLog> GLog;

TRef<ISQLPerformanceLog> Current() {
  std::lock_guard<std::mutex> guard(GInstanceLock);
  return GLog;
}

void TSQLPerformanceLog::Reload() { SetSQLPerformanceLog(nullptr); }

}  // namespace

TRef<ISQLPerformanceLog> GetSQLPerformanceLog() {
  if (TRef<ISQLPerformanceLog> log = Current()) return log;
  TCreationLockGuard lock(GLock);
  // Another thread may have finished building while this one waited for GLock; without this second
  // look its object would be replaced.
  if (TRef<ISQLPerformanceLog> log = Current()) return log;
  TRef<ISQLPerformanceLog> log = MakeRef<TSQLPerformanceLog>();
  std::lock_guard<std::mutex> guard(GInstanceLock);
  GLog = log;
  return log;
}

void SetSQLPerformanceLog(TRef<ISQLPerformanceLog> log) {
  // Declared before the guard and so destroyed after it: if this was the last reference, the old
  // log's destructor runs with GInstanceLock already released.
  TRef<ISQLPerformanceLog> old;
  std::lock_guard<std::mutex> guard(GInstanceLock);
  old = std::move(GLog);
  GLog = std::move(log);
}

void RecordSlowSQL(const std::string& methodName, std::int64_t executionTimeMs,
                   const TStringList& sql, const std::string& xmlLog) {
  try {
    GetSQLPerformanceLog()->LogSQL(methodName, executionTimeMs, sql, xmlLog);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "SQL performance log not written", e.what());
  }
}

}  // namespace halyard
