#include "hl7db/ebSQLPerformanceLog.h"

#include <mutex>

#include "collections/HDValue.h"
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
#include "hl7/HL7DateTime.h"
#include "hl7/HL7Decoder.h"
#include "hl7/HL7RegistrarServicesIntf.h"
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
      TRef<ISync> sync = framework->StorageSync();
      if (sync) sync->BeginRead();
      try {
        TRef<IebStorage> storage = framework->GlobalStorage();
        databasePath = storage->ReadString("DATABASE", "PATH", "");
        logFolder = storage->ReadString("GENERAL", "SQL_LOG", "");
      } catch (...) {
        if (sync) sync->EndRead();
        throw;
      }
      if (sync) sync->EndRead();
    }
    if (logFolder.empty())
      FSavePath = framework->Base_Directory() + "LOG/SQL/";
    else
      FSavePath = logFolder.back() == '/' ? logFolder : logFolder + "/";
    if (!ForceDirectories(FSavePath))
      throw EInOutError("Cannot create directory '" + FSavePath + "'");
    const std::size_t colon = databasePath.find(':');
    FServer = databasePath.substr(0, colon);
    FDatabase = colon == std::string::npos ? std::string() : databasePath.substr(colon + 1);
    FPrefix = FrameworkConfig()->ServerParameters()->GetFilePrefix();
  }

  void LogSQL(const std::string& methodName, std::int64_t executionTimeMs, const TStringList& sql,
              const std::string& xmlLog) override {
    auto message = MakeRef<THL7_Message>();
    const std::int32_t msh = message->AddSegment("MSH");
    SetField(*message, msh, 9, 1, "SQL");
    SetField(*message, msh, 9, 2, "X01");
    const std::int32_t rdt = message->AddSegment("RDT");
    const std::string values[] = {"SLOW_SQL",  NowAsHL7TS(5, true),    FNamespace,
                                  FUniversalID, FIDType,               IntToStr(executionTimeMs),
                                  methodName,  sql.Text(),             FServer,
                                  FDatabase,   xmlLog};
    std::int32_t field = 1;
    for (const std::string& value : values) SetField(*message, rdt, field++, 0, value);
    const std::string text = message->GetHL7MessageString();
    TAtomicFileWriter file(FSavePath + FPrefix + "_" + NewGUIDText() + ".rdt");
    file.Write(text.data(), static_cast<std::int64_t>(text.size()));
    file.Commit();
  }

  void Reload() override;

  const std::string& SavePath() const { return FSavePath; }

 private:
  static void SetField(THL7_Message& message, std::int32_t segment, std::int32_t field,
                       std::int32_t component, const std::string& value) {
    message.ClearFieldPosition();
    message.SetHL7SegmentIndex(segment);
    message.SetHL7Field(field);
    message.SetHL7RepeatNo(1);
    message.SetHL7Component(component);
    message.SetHL7FieldText(value);
  }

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
  if (TRef<ISQLPerformanceLog> log = Current()) return log;
  TRef<ISQLPerformanceLog> log = MakeRef<TSQLPerformanceLog>();
  std::lock_guard<std::mutex> guard(GInstanceLock);
  GLog = log;
  return log;
}

void SetSQLPerformanceLog(TRef<ISQLPerformanceLog> log) {
  TRef<ISQLPerformanceLog> old;
  std::lock_guard<std::mutex> guard(GInstanceLock);
  old = std::move(GLog);
  GLog = std::move(log);
}

void RecordSlowSQL(const std::string& methodName, std::int64_t executionTimeMs,
                   const TStringList& sql, const std::string& xmlLog) {
  try {
    GetSQLPerformanceLog()->LogSQL(methodName, executionTimeMs, sql, xmlLog);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "SQL performance log not written", e.Message());
  } catch (const std::exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "SQL performance log not written", e.what());
  }
}

}  // namespace halyard
