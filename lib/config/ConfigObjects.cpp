// The configuration object base, the framework configuration and the process-wide access to it.
#include "config/ConfigObjects.h"

#include <atomic>
#include <mutex>

#include "config/ConfigProtection.h"
#include "config/ConfigValues.h"
#include "config/EditingModelConfig.h"
#include "config/EmailUpgradeConfig.h"
#include "config/DeliveryConfig.h"
#include "config/DirectoryConfig.h"
#include "config/GeneralConfig.h"
#include "config/MessageOptionsConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "config/DBMaintenanceConfig.h"
#include "config/ServerTransportTLS.h"
#include "config/HL7Identity.h"
#include "config/ImageHandling.h"
#include "config/OrderConfig.h"
#include "config/ModifierConfig.h"
#include "config/OpenLLPConfig.h"
#include "config/PasswordPolicyConfig.h"
#include "config/HTMLConfig.h"
#include "config/PatientMatchingConfig.h"
#include "config/ServerEventsConfig.h"
#include "config/SpecificServerConfig.h"
#include "config/HeartbeatConfig.h"
#include "config/ImageServerConfig.h"
#include "config/PrintingConfig.h"
#include "config/AckSubscribersConfig.h"
#include "config/ApptConfig.h"
#include "config/CAConfig.h"
#include "config/CDSConfig.h"
#include "config/DataRepositoryConfig.h"
#include "config/EHRArchetypesConfig.h"
#include "config/EHealthConfig.h"
#include "config/ELSConfig.h"
#include "config/ELSDirectoryConfig.h"
#include "config/OnlineApplicationConfig.h"
#include "config/OnlineConfig.h"
#include "config/OrderServerConfig.h"
#include "config/PrescriptionScript.h"
#include "config/ProviderBulkEditorConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Brackets

namespace {

// The brackets as reference-counted objects: the bracket ends with the last reference.
class TAutoReadLock : public TebInterfacedObject {
 private:
  TConfigBracket FBracket{false};
};

class TAutoWriteLock : public TebInterfacedObject {
 private:
  TConfigBracket FBracket{true};
};

}  // namespace

TConfigBracket::TConfigBracket(bool write) : FSync(Framework()->StorageSync()), FWrite(write) {
  if (!FSync) return;
  if (FWrite)
    FSync->BeginWrite();
  else
    FSync->BeginRead();
}

TConfigBracket::~TConfigBracket() {
  if (!FSync) return;
  if (FWrite)
    FSync->EndWrite();
  else
    FSync->EndRead();
}

namespace {

TSettingsLink LinkOf(TConfigStore store) {
  switch (store) {
    case TConfigStore::csGlobal:
      return TSettingsLink::slGlobal;
    case TConfigStore::csUser:
      return TSettingsLink::slUser;
    case TConfigStore::csState:
      return TSettingsLink::slState;
    case TConfigStore::csShared:
      break;
  }
  return TSettingsLink::slShared;
}

}  // namespace

TConfigReadScope::TConfigReadScope(TConfigObjectBase& owner, TConfigStore store) {
  IebSettingsLinks* links = owner.FLinks;
  // The bracket is the process framework's: borrowed only when that is the object's own.
  if (links && IsDefaultFramework(owner.FFramework.get())) FSync = links->BorrowedStorageSync();
  if (!FSync) {
    FHeldSync = Framework()->StorageSync();
    FSync = FHeldSync.get();
  }
  if (FSync) FSync->BeginRead();
  try {
    if (links) FStorage = links->BorrowedStorage(LinkOf(store));
    if (!FStorage) {
      FHeldStorage = owner.ConfigStorage(store);
      FStorage = FHeldStorage.get();
    }
  } catch (...) {
    if (FSync) FSync->EndRead();
    throw;
  }
}

TConfigReadScope::~TConfigReadScope() {
  if (FSync) FSync->EndRead();
}

TRef<IInterface> ConfigReadLock() {
  return MakeRef<TAutoReadLock>();
}

TRef<IInterface> ConfigWriteLock() {
  return MakeRef<TAutoWriteLock>();
}

// ---------------------------------------------------------------------------------------------
// TConfigObjectBase

TConfigObjectBase::TConfigObjectBase(const TRef<IFramework>& framework)
    : FFramework(framework), FLinks(dynamic_cast<IebSettingsLinks*>(framework.get())) {}

TRef<IFrameworkConfig> TConfigObjectBase::GetFrameworkConfig() {
  return FrameworkConfig(FFramework);
}

TRef<IebStorage> TConfigObjectBase::ConfigStorage(TConfigStore store) {
  HALYARD_ASSERT(FFramework, "Assertion failure");
  TRef<IebStorage> storage;
  switch (store) {
    case TConfigStore::csGlobal:
      storage = FFramework->GlobalStorage();
      break;
    case TConfigStore::csUser:
      storage = FFramework->UserStorage();
      break;
    case TConfigStore::csState:
      if (TRef<IebStore> installation = FFramework->Store()) storage = installation->StateStore();
      break;
    case TConfigStore::csShared:
      storage = FFramework->SharedStorage();
      break;
  }
  if (!storage) throw Exception("The framework has no settings store for this setting");
  return storage;
}

std::string TConfigObjectBase::MachineKeyFile() {
  return MachineKeyFileOf(*ConfigStorage(TConfigStore::csGlobal));
}

char TConfigObjectBase::GetPathDelim() {
  return FFramework->PathDelim();
}

std::string TConfigObjectBase::IncludeTrailingPathDelim(const std::string& path) {
  if (path.empty()) return path;
  const char delimiter = GetPathDelim();
  return path.back() == delimiter ? path : path + delimiter;
}

std::string TConfigObjectBase::ReadTextSection(IebStorage& storage, const std::string& section,
                                               const std::string& defaultValue) {
  TConfigBracket bracket(false);
  if (!storage.SectionExists(section)) return defaultValue;
  TStringList lines;
  storage.ReadSectionValues(section, lines);
  std::string text;
  for (int index = 0; index < lines.Count(); ++index) {
    text += lines.ValueFromIndex(index);
    text += "\r\n";
  }
  return text;
}

void TConfigObjectBase::WriteTextSection(IebStorage& storage, const std::string& section,
                                         const std::string& text) {
  TConfigBracket bracket(true);
  TStringList lines;
  if (!Trim(text).empty()) lines.SetText(text);
  storage.EraseSection(section);
  for (int index = 0; index < lines.Count(); ++index)
    storage.WriteString(section, std::to_string(index), lines[index]);
}

void TConfigObjectBase::ReadSectionValueList(const std::string& section, TStringList& values) {
  TConfigBracket bracket(false);
  TStringList lines;
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(section, lines);
  for (int index = 0; index < lines.Count(); ++index) values.Add(lines.ValueFromIndex(index));
}

void TConfigObjectBase::WriteIndexedList(const std::string& section, const TStringList& values) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  storage->EraseSection(section);
  for (int index = 0; index < values.Count(); ++index)
    storage->WriteString(section, section + "_" + std::to_string(index), values[index]);
}

void TConfigObjectBase::WriteNameValueList(const std::string& section,
                                           const TStringList& values) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  storage->EraseSection(section);
  for (int index = 0; index < values.Count(); ++index)
    storage->WriteString(section, values.Names(index), values.ValueFromIndex(index));
}

// ---------------------------------------------------------------------------------------------
// TFrameworkConfig

namespace {

class TFrameworkConfig : public TebInterfacedObject, public virtual IFrameworkConfig {
 public:
  explicit TFrameworkConfig(const TRef<IFramework>& framework) : FFramework(framework) {
    HALYARD_ASSERT(framework, "Assertion failure");
    FGeneralConfig = MakeRef<TGeneralConfig>(framework);
    FIdentity = MakeRef<THL7Identity>(framework);
    FImageHandling = MakeRef<TImageHandling>(framework);
    FOrderConfig = MakeRef<TOrderConfig>(framework);
    FEmailConfig = MakeRef<TEMailConfig>(framework);
    FUpgradeConfig = MakeRef<TUpgradeConfig>(framework);
    FServerParameters = MakeRef<TServerParameters>(framework);
    FTickerConfig = MakeRef<TTickerConfig>(framework);
    FMessageOptionsConfig = MakeRef<TMessageOptionsConfig>(framework);
    FDocumentNotificationConfig = MakeRef<TDocumentNotificationConfig>(framework);
    FEditingDefaults = MakeRef<TEditingDefaults>(framework);
    FDeliveryConfig = MakeRef<TDeliveryConfig>(framework);
    FScanReportsConfig = MakeRef<TScanReportsConfig>(framework);
    FPasswordPolicyConfig = MakeRef<TPasswordPolicyConfig>(framework);
    FHTMLConfig = MakeRef<THTMLConfig>(framework);
    FModifierConfig = MakeRef<TModifierConfig>(framework);
    FServerEvents = MakeRef<TServerEventsConfig>(framework);
    FGynaeRegisterConfig = MakeRef<TGynaeRegisterReporting>(framework);
    FDefaultTolvaneConfig = MakeRef<TDefaultTolvaneConfig>(framework);
    FSatelliteConfig = MakeRef<TSatelliteConfig>(framework);
    FPIDConfig = MakeRef<TPIDConfig>(framework);
    FDemographicsConnector = MakeRef<TDemographicsConnectorConfig>(framework);
    FDialPhoneConfig = MakeRef<TDialPhoneConfig>(framework);
    FArchetypeConfig = MakeRef<TArchetypeConfig>(framework);
    FEPITConfig = MakeRef<TePITConfig>(framework);
    FSnomedConfig = MakeRef<TSnomedLite>(framework);
    MakeImagePrintingMembers();
    FDBMaintenanceConfig = MakeRef<TDBMaintenanceConfig>(framework);
    FAppointmentConfig = MakeRef<TApptConfig>(framework);
    FEHRArchetypesConfig = MakeRef<TEHRArchetypesConfig>(framework);
    FFaxConfig = MakeRef<TFaxConfig>(framework);
    FHIService = MakeRef<THIServiceConfig>(framework);
    FPCEHRService = MakeRef<TPCEHRServiceConfig>(framework);
    FSplashScreenConfig = MakeRef<TSplashScreen>(framework);
    FPrescriptionScript = MakeRef<TPrescriptionScript>(framework);
    FSMD_Agent = MakeRef<TSMDAgentConfig>(framework);
    FUpgradeHistory = MakeRef<TUpgradeHistory>(framework);
    FSMDRequirementsChecklist = MakeRef<TSMDRequirementsChecklist>(framework);
    FCDSConfig = MakeRef<TCDSConfig>(framework);
    FPrescribableConfig = MakeRef<TPrescribableConfig>(framework);
    FCommonHL7SettingsConfig = MakeRef<TCommonHL7SettingsConfig>(framework);
    FGelloSQLConfig = MakeRef<TGelloSQLConfig>(framework);
    FHL7LintConfig = MakeRef<THL7LintConfig>(framework);
    FIndexConfig = MakeRef<TIndexConfig>(framework);
    FOnlineApplicationConfig = MakeRef<TOnlineApplicationConfig>(framework);
    FMyHealthRecordConfig = MakeRef<TMyHealthRecordConfig>(framework);
    FOrderServerConfig = MakeRef<TOrderServerConfig>(framework);
    FProviderBulkEditorConfig = MakeRef<TProviderBulkEditorConfig>(framework);
    FDirectoryConfig = MakeRef<TDirectoryConfig>(framework);
    FDataRepositoryConfig = MakeRef<TDataRepositoryConfig>(framework);
    FBreakGlassConfig = MakeRef<TBreakGlassConfig>(framework);
    FOnlineConfig = MakeRef<TOnlineConfig>(framework);
    FElectronicPrescribing = MakeRef<TElectronicPrescribingConfig>(framework);
    FUserMessageConfig = MakeRef<TUserMessageConfig>(framework);
  }
  TRef<IDBMaintenanceConfig> DBMaintenanceConfig() override { return FDBMaintenanceConfig; }

  TRef<IScanReportsConfig> ScanReportsConfig() override { return FScanReportsConfig; }
  TRef<IPasswordPolicyConfig> PasswordPolicyConfig() override {
    return FPasswordPolicyConfig;
  }
  TRef<IServerEventsConfig> ServerEvents() override { return FServerEvents; }
  TRef<IGynaeRegisterReporting> GynaeRegisterConfig() override { return FGynaeRegisterConfig; }
  TRef<IDefaultTolvaneConfig> DefaultTolvaneConfig() override { return FDefaultTolvaneConfig; }
  TRef<ISatelliteConfig> SatelliteConfig() override { return FSatelliteConfig; }
  TRef<IPIDConfig> PIDConfig() override { return FPIDConfig; }
  TRef<IDemographicsConnectorConfig> DemographicsConnector() override {
    return FDemographicsConnector;
  }
  TRef<IHTMLConfig> HTMLConfig() override { return FHTMLConfig; }
  TRef<IModifierConfig> ModifierConfig() override { return FModifierConfig; }
  TRef<IDialPhoneConfig> DialPhoneConfig() override { return FDialPhoneConfig; }
  TRef<IArchetypeConfig> ArchetypeConfig() override { return FArchetypeConfig; }
  TRef<IePITConfig> EPITConfig() override { return FEPITConfig; }
  TRef<ISnomedConfig> SnomedConfig() override { return FSnomedConfig; }

  TRef<IDeliveryConfig> DeliveryConfig() override { return FDeliveryConfig; }

  TRef<ITickerConfig> TickerConfig() override { return FTickerConfig; }
  TRef<IMessageOptionsConfig> MessageOptionsConfig() override { return FMessageOptionsConfig; }
  TRef<IDocumentNotificationConfig> DocumentNotificationConfig() override {
    return FDocumentNotificationConfig;
  }
  TRef<IEditingDefaults> EditingDefaults() override { return FEditingDefaults; }

  TRef<IServerParameters> ServerParameters() override { return FServerParameters; }

  TRef<IEmailConfig> EmailConfig() override { return FEmailConfig; }
  TRef<IUpgradeConfig> UpgradeConfig() override { return FUpgradeConfig; }

  TRef<IHL7EditingConfig> EditingConfig() override {
    return OnFirstUse(FEditingConfig, [this] { return MakeRef<TEditingModelConfig>(FFramework); });
  }
  TRef<INetworkConsoleConfig> NetworkConsole() override {
    return OnFirstUse(FNetworkConsole, [this] { return MakeRef<TNetworkConsole>(FFramework); });
  }
  TRef<IOpenLLPConfig> OpenLLPConfig() override {
    return OnFirstUse(FOpenLLPConfig, [this] { return MakeRef<TOpenLLPConfig>(FFramework); });
  }
  TRef<IGeneralConfig> GeneralConfig() override { return FGeneralConfig; }
  TRef<IHL7Identity> Identity() override { return FIdentity; }
  TRef<IImageHandling> ImageHandling() override { return FImageHandling; }
  TRef<IOrderConfig> OrderConfig() override { return FOrderConfig; }
  bool RemoteServerConfig() override {
    return FFramework.get() != ::halyard::Framework().get();
  }
  TRef<ISpecificServerConfig> SpecificServerConfig() override {
    return MakeRef<TSpecificServerConfig>(FFramework);
  }
  TRef<IDBBackupConfig> GetDBBackupConfig(const std::string& serverName) override {
    return MakeRef<TDBBackupConfig>(FFramework, serverName);
  }
  TRef<IServerTransportTLS> GetServerTransportTLS(TTLSServerInstance instance) override {
    return MakeRef<TServerTransportTLS>(FFramework, instance);
  }
  std::string ID() override { return FFramework->ID(); }

  TRef<IHeartbeat> Heartbeat() override { return FHeartbeat; }
  TRef<IHeartbeatMonitors> HeartbeatMonitors() override {
    return OnFirstUse(FHeartbeatMonitors,
                      [this] { return MakeRef<THeartbeatMonitors>(FFramework); });
  }
  TRef<ICaptureMessage> CaptureMessage() override {
    return OnFirstUse(FCaptureMessage, [this] { return MakeRef<TCaptureMessage>(FFramework); });
  }
  TRef<IGNUPGConfig> GNUPGConfig() override { return FGNUPGConfig; }
  TRef<IComplianceConfig> ComplianceConfig() override {
    return OnFirstUse(FComplianceConfig,
                      [this] { return MakeRef<TComplianceConfig>(FFramework); });
  }
  TRef<IImageServerConfig> ImageServerConfig() override { return FImageServerConfig; }
  TRef<IImageServerUsersConfig> ImageServerUsersConfig() override {
    return FImageServerUsersConfig;
  }
  TRef<IImageClientConfig> ImageClientConfig() override { return FImageClientConfig; }
  TRef<IImageImport> ImageImportConfig() override { return FImageImportConfig; }
  TRef<IImageSizes> ImageSizes() override { return FImageSizes; }
  TRef<IVirtualPrinters> VirtualPrinters() override { return FVirtualPrinters; }
  TRef<IPrinterLabels> PrinterLabels() override { return FPrinterLabels; }
  TRef<IPrintSetupConfig> PrintSetupConfig() override { return FPrintSetupConfig; }
  TRef<IProviderPrint> ProviderPrint() override { return FProviderPrint; }
  TRef<IProviderMailMerge> ProviderMailMerge() override { return FProviderMailMerge; }
  TRef<IWorkList> WorkList() override { return FWorkList; }
  TRef<IWorkLists> WorkLists() override { return FWorkLists; }
  TRef<IServerPrinting> ServerPrinting() override { return FServerPrinting; }
  TRef<IAckSubscribersConfig> AckSubscribersConfig() override {
    return OnFirstUse(FAckSubscribersConfig,
                      [this] { return MakeRef<TAckSubscribersConfig>(FFramework); });
  }
  TRef<ITolvaneManagerConfig> TolvaneManager() override {
    return OnFirstUse(FTolvaneManager,
                      [this] { return MakeRef<TTolvaneManagerConfig>(FFramework); });
  }
  TRef<IELSConfig> ELSConfig() override {
    return OnFirstUse(FELSConfig, [this] { return MakeRef<TELSConfig>(FFramework); });
  }
  TRef<IELSExternalConfig> ELSExternalConfig() override {
    return OnFirstUse(FELSExternalConfig,
                      [this] { return MakeRef<TELSExternalConfig>(FFramework); });
  }
  TRef<IELSInternalConfig> ELSInternalConfig() override {
    return OnFirstUse(FELSInternalConfig,
                      [this] { return MakeRef<TELSInternalConfig>(FFramework); });
  }
  TRef<IQDOrgCAConfig> QDOrgCAConfig() override {
    return OnFirstUse(FQDOrgCAConfig, [this] { return MakeRef<TQDOrgCAConfig>(FFramework); });
  }
  TRef<IQDServerCAConfig> QDServerCAConfig() override {
    return OnFirstUse(FQDServerCAConfig, [this] { return MakeRef<TQDServerCAConfig>(FFramework); });
  }
  TRef<IRecentInboundOrderConfig> RecentInboundOrderConfig() override {
    return OnFirstUse(FRecentInboundOrderConfig,
                      [this] { return MakeRef<TRecentInboundOrderConfig>(FFramework); });
  }
  TRef<IVMRCacheConfig> VMRCacheConfig() override {
    return OnFirstUse(FVMRCacheConfig, [this] { return MakeRef<TVMRCacheConfig>(FFramework); });
  }
  TRef<IApptConfig> AppointmentConfig() override { return FAppointmentConfig; }
  TRef<IEHRArchetypesConfig> EHRArchetypesConfig() override { return FEHRArchetypesConfig; }
  TRef<IFaxConfig> FaxConfig() override { return FFaxConfig; }
  TRef<IHIServiceConfig> HIService() override { return FHIService; }
  TRef<IPCEHRServiceConfig> PCEHRService() override { return FPCEHRService; }
  TRef<ISplashScreen> SplashScreenConfig() override { return FSplashScreenConfig; }
  TRef<IPrescriptionScript> PrescriptionScript() override { return FPrescriptionScript; }
  TRef<ISMDAgentConfig> SMD_Agent() override { return FSMD_Agent; }
  TRef<IUpgradeHistory> UpgradeHistory() override { return FUpgradeHistory; }
  TRef<ISMDRequirementsChecklist> SMDRequirementsChecklist() override {
    return FSMDRequirementsChecklist;
  }
  TRef<ICDSConfig> CDSConfig() override { return FCDSConfig; }
  TRef<IPrescribableConfig> PrescribableConfig() override { return FPrescribableConfig; }
  TRef<ICommonHL7SettingsConfig> CommonHL7SettingsConfig() override {
    return FCommonHL7SettingsConfig;
  }
  TRef<IGelloSQLConfig> GelloSQLConfig() override { return FGelloSQLConfig; }
  TRef<IHL7LintConfig> HL7LintConfig() override { return FHL7LintConfig; }
  TRef<IIndexConfig> IndexConfig() override { return FIndexConfig; }
  TRef<IOnlineApplicationConfig> OnlineApplicationConfig() override {
    return FOnlineApplicationConfig;
  }
  TRef<IMyHealthRecordConfig> MyHealthRecordConfig() override { return FMyHealthRecordConfig; }
  TRef<IOrderServerConfig> GetOrderServerConfig() override { return FOrderServerConfig; }
  TRef<IProviderBulkEditorConfig> GetProviderBulkEditorConfig() override {
    return FProviderBulkEditorConfig;
  }
  TRef<IDirectoryConfig> DirectoryConfig() override { return FDirectoryConfig; }
  TRef<IDataRepositoryConfig> DataRepositoryConfig() override { return FDataRepositoryConfig; }
  TRef<IBreakGlassConfig> BreakGlassConfig() override { return FBreakGlassConfig; }
  TRef<IOnlineConfig> OnlineConfig() override { return FOnlineConfig; }
  TRef<IElectronicPrescribing> ElectronicPrescribing() override { return FElectronicPrescribing; }
  TRef<IUserMessageConfig> UserMessageConfig() override { return FUserMessageConfig; }
  TRef<ICAConfig> GetCAConfig(const std::string& caInstance) override {
    return MakeRef<TCAConfig>(FFramework, caInstance);
  }

 private:
  void MakeImagePrintingMembers() {
    FHeartbeat = MakeRef<THeartBeat>(FFramework);
    FGNUPGConfig = MakeRef<TGNUPGConfig>(FFramework);
    FImageServerConfig = MakeRef<TImageServerConfig>(FFramework);
    FImageServerUsersConfig = MakeRef<TImageServerUsersConfig>(FFramework);
    FImageClientConfig = MakeRef<TImageClientConfig>(FFramework);
    FImageImportConfig = MakeRef<TImageImport>(FFramework);
    FImageSizes = MakeRef<TImageSizes>(FFramework);
    FVirtualPrinters = MakeRef<TVirtualPrinters>(FFramework);
    FPrinterLabels = MakeRef<TPrinterLabels>(FFramework);
    FPrintSetupConfig = MakeRef<TPrintSetupConfig>(FFramework);
    FProviderPrint = MakeRef<TProviderPrint>(FFramework);
    FProviderMailMerge = MakeRef<TProviderMailMerge>(FFramework);
    FWorkList = MakeRef<TWorkList>(FFramework);
    FWorkLists = MakeRef<TWorkLists>(FFramework);
    FServerPrinting = MakeRef<TServerPrinting>(FFramework);
  }

  // A member made on first use, inside the creation lock with a second test there.
  template <class I, class Make>
  TRef<I> OnFirstUse(TRef<I>& field, Make make) {
    {
      std::lock_guard<std::mutex> guard(FFieldsLock);
      if (field) return field;
    }
    TCreationLockGuard creation(ConfigCreationLock());
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (!field) field = make();
    return field;
  }

  TRef<IFramework> FFramework;
  std::mutex FFieldsLock;  // guards the fields of members made on first use
  TRef<IGeneralConfig> FGeneralConfig;
  TRef<IHL7Identity> FIdentity;
  TRef<IImageHandling> FImageHandling;
  TRef<IOrderConfig> FOrderConfig;
  TRef<IHL7EditingConfig> FEditingConfig;
  TRef<IEmailConfig> FEmailConfig;
  TRef<IUpgradeConfig> FUpgradeConfig;
  TRef<IServerParameters> FServerParameters;
  TRef<IDBMaintenanceConfig> FDBMaintenanceConfig;
  TRef<ITickerConfig> FTickerConfig;
  TRef<IMessageOptionsConfig> FMessageOptionsConfig;
  TRef<IDocumentNotificationConfig> FDocumentNotificationConfig;
  TRef<IEditingDefaults> FEditingDefaults;
  TRef<IDeliveryConfig> FDeliveryConfig;
  TRef<IScanReportsConfig> FScanReportsConfig;
  TRef<IPasswordPolicyConfig> FPasswordPolicyConfig;
  TRef<IOpenLLPConfig> FOpenLLPConfig;
  TRef<IHTMLConfig> FHTMLConfig;
  TRef<IModifierConfig> FModifierConfig;
  TRef<IServerEventsConfig> FServerEvents;
  TRef<IGynaeRegisterReporting> FGynaeRegisterConfig;
  TRef<IDefaultTolvaneConfig> FDefaultTolvaneConfig;
  TRef<ISatelliteConfig> FSatelliteConfig;
  TRef<INetworkConsoleConfig> FNetworkConsole;
  TRef<IPIDConfig> FPIDConfig;
  TRef<IDemographicsConnectorConfig> FDemographicsConnector;
  TRef<IDialPhoneConfig> FDialPhoneConfig;
  TRef<IArchetypeConfig> FArchetypeConfig;
  TRef<IePITConfig> FEPITConfig;
  TRef<ISnomedConfig> FSnomedConfig;
  TRef<IHeartbeat> FHeartbeat;
  TRef<IHeartbeatMonitors> FHeartbeatMonitors;
  TRef<ICaptureMessage> FCaptureMessage;
  TRef<IGNUPGConfig> FGNUPGConfig;
  TRef<IComplianceConfig> FComplianceConfig;
  TRef<IImageServerConfig> FImageServerConfig;
  TRef<IImageServerUsersConfig> FImageServerUsersConfig;
  TRef<IImageClientConfig> FImageClientConfig;
  TRef<IImageImport> FImageImportConfig;
  TRef<IImageSizes> FImageSizes;
  TRef<IVirtualPrinters> FVirtualPrinters;
  TRef<IPrinterLabels> FPrinterLabels;
  TRef<IPrintSetupConfig> FPrintSetupConfig;
  TRef<IProviderPrint> FProviderPrint;
  TRef<IProviderMailMerge> FProviderMailMerge;
  TRef<IWorkList> FWorkList;
  TRef<IWorkLists> FWorkLists;
  TRef<IServerPrinting> FServerPrinting;
  TRef<IAckSubscribersConfig> FAckSubscribersConfig;
  TRef<ITolvaneManagerConfig> FTolvaneManager;
  TRef<IELSConfig> FELSConfig;
  TRef<IELSExternalConfig> FELSExternalConfig;
  TRef<IELSInternalConfig> FELSInternalConfig;
  TRef<IQDOrgCAConfig> FQDOrgCAConfig;
  TRef<IQDServerCAConfig> FQDServerCAConfig;
  TRef<IRecentInboundOrderConfig> FRecentInboundOrderConfig;
  TRef<IVMRCacheConfig> FVMRCacheConfig;
  TRef<IApptConfig> FAppointmentConfig;
  TRef<IEHRArchetypesConfig> FEHRArchetypesConfig;
  TRef<IFaxConfig> FFaxConfig;
  TRef<IHIServiceConfig> FHIService;
  TRef<IPCEHRServiceConfig> FPCEHRService;
  TRef<ISplashScreen> FSplashScreenConfig;
  TRef<IPrescriptionScript> FPrescriptionScript;
  TRef<ISMDAgentConfig> FSMD_Agent;
  TRef<IUpgradeHistory> FUpgradeHistory;
  TRef<ISMDRequirementsChecklist> FSMDRequirementsChecklist;
  TRef<ICDSConfig> FCDSConfig;
  TRef<IPrescribableConfig> FPrescribableConfig;
  TRef<ICommonHL7SettingsConfig> FCommonHL7SettingsConfig;
  TRef<IGelloSQLConfig> FGelloSQLConfig;
  TRef<IHL7LintConfig> FHL7LintConfig;
  TRef<IIndexConfig> FIndexConfig;
  TRef<IOnlineApplicationConfig> FOnlineApplicationConfig;
  TRef<IMyHealthRecordConfig> FMyHealthRecordConfig;
  TRef<IOrderServerConfig> FOrderServerConfig;
  TRef<IProviderBulkEditorConfig> FProviderBulkEditorConfig;
  TRef<IDirectoryConfig> FDirectoryConfig;
  TRef<IDataRepositoryConfig> FDataRepositoryConfig;
  TRef<IBreakGlassConfig> FBreakGlassConfig;
  TRef<IOnlineConfig> FOnlineConfig;
  TRef<IElectronicPrescribing> FElectronicPrescribing;
  TRef<IUserMessageConfig> FUserMessageConfig;
};

// The held configurations. The references are read and replaced under a small lock of their own;
// making one happens inside the creation lock.
struct THeld {
  std::mutex Lock;
  TRef<IFrameworkConfig> Process;
  // The framework Process serves; Process keeps it alive, so the address names it.
  IFramework* ProcessFramework = nullptr;
  TRef<IFrameworkConfig> Server;
};

THeld& Held() {
  static THeld* held = new THeld;  // outlives every static destructor that may ask for it
  return *held;
}

// The held process configuration when it serves `process`: one made for a framework that has
// since been replaced without its shut-down procedures (FinalizeFramework) is not handed out.
TRef<IFrameworkConfig> HeldProcess(IFramework* process) {
  std::lock_guard<std::mutex> guard(Held().Lock);
  return Held().ProcessFramework == process ? Held().Process : nullptr;
}

TRef<IFrameworkConfig> HeldServerFor(const std::string& id) {
  std::lock_guard<std::mutex> guard(Held().Lock);
  if (Held().Server && Held().Server->ID() == id) return Held().Server;
  return nullptr;
}

}  // namespace

TebCreationLock& ConfigCreationLock() {
  static TebCreationLock lock;
  return lock;
}

TRef<IFrameworkConfig> FrameworkConfig(const TRef<IFramework>& framework) {
  TRef<IFramework> process = Framework();
  if (framework && framework.get() != process.get() && !framework->ID().empty())
    return ServerFrameworkConfig(framework);
  if (TRef<IFrameworkConfig> held = HeldProcess(process.get())) return held;
  TRef<IFrameworkConfig> previous;
  TRef<IFrameworkConfig> made;
  {
    TCreationLockGuard creation(ConfigCreationLock());
    if (TRef<IFrameworkConfig> held = HeldProcess(process.get())) return held;
    made = MakeRef<TFrameworkConfig>(process);
    std::lock_guard<std::mutex> guard(Held().Lock);
    previous = std::move(Held().Process);
    Held().Process = made;
    Held().ProcessFramework = process.get();
  }
  return made;
}

TRef<IFrameworkConfig> ServerFrameworkConfig(const TRef<IFramework>& framework) {
  HALYARD_ASSERT(framework, "Framework must be created before call to ServerFrameworkConfig");
  const std::string id = framework->ID();
  if (TRef<IFrameworkConfig> held = HeldServerFor(id)) return held;
  TRef<IFrameworkConfig> previous;
  TRef<IFrameworkConfig> made;
  {
    TCreationLockGuard creation(ConfigCreationLock());
    if (TRef<IFrameworkConfig> held = HeldServerFor(id)) return held;
    made = MakeRef<TFrameworkConfig>(framework);
    std::lock_guard<std::mutex> guard(Held().Lock);
    previous = std::move(Held().Server);
    Held().Server = made;
  }
  // The replaced configuration goes outside both locks.
  previous = nullptr;
  return made;
}

void ReleaseFrameworkConfig() {
  TRef<IFrameworkConfig> released;
  std::lock_guard<std::mutex> guard(Held().Lock);
  released = std::move(Held().Process);
  Held().ProcessFramework = nullptr;
}

void ReleaseAllFrameworkConfigs() {
  TRef<IFrameworkConfig> process;
  TRef<IFrameworkConfig> server;
  {
    std::lock_guard<std::mutex> guard(Held().Lock);
    process = std::move(Held().Process);
    Held().ProcessFramework = nullptr;
    server = std::move(Held().Server);
  }
}

// ---------------------------------------------------------------------------------------------
// Procedures

namespace {

constexpr const char* kUnitName = "ConfigObjects";
constexpr std::int32_t kReleasePriority = 100;
constexpr std::int32_t kProtectPriority = 1200;

void ReleaseAtShutdown() {
  ReleaseFrameworkConfig();
}

}  // namespace

void RegisterConfigObjects() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kReleasePriority, kUnitName, nullptr,
                                                    ReleaseAtShutdown);
    FrameworkReg().RegisterStartupShutDownProcedure(kProtectPriority, kUnitName,
                                                    ProtectConfigurationStores, nullptr);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run; the store hook protects the stores all the same.
  }
}

}  // namespace halyard
