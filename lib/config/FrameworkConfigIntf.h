// IFrameworkConfig: the entry point to the typed configuration objects of one framework, one
// object per theme. Later configuration classes add their members here the same way.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IDBBackupConfig;
class IDBMaintenanceConfig;
class IServerEventsConfig;
class IGynaeRegisterReporting;
class IDefaultTolvaneConfig;
class ISatelliteConfig;
class INetworkConsoleConfig;
class IPIDConfig;
class IDemographicsConnectorConfig;
class IDialPhoneConfig;
class IArchetypeConfig;
class IePITConfig;
class ISnomedConfig;
class IDeliveryConfig;
class IDocumentNotificationConfig;
class IEditingDefaults;
class IEmailConfig;
class IGeneralConfig;
class IHL7EditingConfig;
class IHL7Identity;
class IHTMLConfig;
class IImageHandling;
class IOrderConfig;
class IModifierConfig;
class IOpenLLPConfig;
class IPasswordPolicyConfig;
class IMessageOptionsConfig;
class IScanReportsConfig;
class IServerParameters;
class IServerTransportTLS;
enum class TTLSServerInstance : int;
class ISpecificServerConfig;
class ITickerConfig;
class IUpgradeConfig;
class IHeartbeat;
class IHeartbeatMonitors;
class ICaptureMessage;
class IGNUPGConfig;
class IComplianceConfig;
class IImageServerConfig;
class IImageServerUsersConfig;
class IImageClientConfig;
class IImageImport;
class IImageSizes;
class IVirtualPrinters;
class IPrinterLabels;
class IPrintSetupConfig;
class IProviderPrint;
class IProviderMailMerge;
class IWorkList;
class IWorkLists;
class IServerPrinting;
class IAckSubscribersConfig;
class IApptConfig;
class ITolvaneManagerConfig;
class IEHRArchetypesConfig;
class IELSConfig;
class IFaxConfig;
class IHIServiceConfig;
class IPCEHRServiceConfig;
class ISplashScreen;
class IPrescriptionScript;
class ISMDAgentConfig;
class IUpgradeHistory;
class ISMDRequirementsChecklist;
class ICAConfig;
class ICDSConfig;
class IELSExternalConfig;
class IELSInternalConfig;
class IPrescribableConfig;
class ICommonHL7SettingsConfig;
class IGelloSQLConfig;
class IHL7LintConfig;
class IIndexConfig;
class IQDOrgCAConfig;
class IOnlineApplicationConfig;
class IQDServerCAConfig;
class IMyHealthRecordConfig;
class IOrderServerConfig;
class IProviderBulkEditorConfig;
class IDirectoryConfig;
class IDataRepositoryConfig;
class IRecentInboundOrderConfig;
class IVMRCacheConfig;
class IBreakGlassConfig;
class IOnlineConfig;
class IElectronicPrescribing;
class IUserMessageConfig;

class IFrameworkConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{98AB566C-409D-4323-A955-C5F1F7DC6BFC}";
  // Made under the creation lock on first use.
  virtual TRef<IHL7EditingConfig> EditingConfig() = 0;
  virtual TRef<INetworkConsoleConfig> NetworkConsole() = 0;
  virtual TRef<IOpenLLPConfig> OpenLLPConfig() = 0;
  // Made with the framework configuration.
  virtual TRef<IGeneralConfig> GeneralConfig() = 0;
  virtual TRef<IHL7Identity> Identity() = 0;
  virtual TRef<IImageHandling> ImageHandling() = 0;
  virtual TRef<IOrderConfig> OrderConfig() = 0;
  virtual TRef<IEmailConfig> EmailConfig() = 0;
  virtual TRef<IUpgradeConfig> UpgradeConfig() = 0;
  virtual TRef<IServerParameters> ServerParameters() = 0;
  virtual TRef<ITickerConfig> TickerConfig() = 0;
  virtual TRef<IMessageOptionsConfig> MessageOptionsConfig() = 0;
  virtual TRef<IDocumentNotificationConfig> DocumentNotificationConfig() = 0;
  virtual TRef<IEditingDefaults> EditingDefaults() = 0;
  virtual TRef<IDeliveryConfig> DeliveryConfig() = 0;
  virtual TRef<IScanReportsConfig> ScanReportsConfig() = 0;
  virtual TRef<IPasswordPolicyConfig> PasswordPolicyConfig() = 0;
  virtual TRef<IHTMLConfig> HTMLConfig() = 0;
  virtual TRef<IModifierConfig> ModifierConfig() = 0;
  virtual TRef<IServerEventsConfig> ServerEvents() = 0;
  virtual TRef<IGynaeRegisterReporting> GynaeRegisterConfig() = 0;
  virtual TRef<IDefaultTolvaneConfig> DefaultTolvaneConfig() = 0;
  virtual TRef<ISatelliteConfig> SatelliteConfig() = 0;
  virtual TRef<IPIDConfig> PIDConfig() = 0;
  virtual TRef<IDemographicsConnectorConfig> DemographicsConnector() = 0;
  virtual TRef<IDialPhoneConfig> DialPhoneConfig() = 0;
  virtual TRef<IArchetypeConfig> ArchetypeConfig() = 0;
  virtual TRef<IePITConfig> EPITConfig() = 0;
  virtual TRef<ISnomedConfig> SnomedConfig() = 0;
  // Heartbeats, capture, OpenPGP and compliance; the heartbeat monitors, capture and compliance
  // are made under the creation lock on first use, the others with the framework configuration.
  virtual TRef<IHeartbeat> Heartbeat() = 0;
  virtual TRef<IHeartbeatMonitors> HeartbeatMonitors() = 0;
  virtual TRef<ICaptureMessage> CaptureMessage() = 0;
  virtual TRef<IGNUPGConfig> GNUPGConfig() = 0;
  virtual TRef<IComplianceConfig> ComplianceConfig() = 0;
  // Images and printing, made with the framework configuration.
  virtual TRef<IImageServerConfig> ImageServerConfig() = 0;
  virtual TRef<IImageServerUsersConfig> ImageServerUsersConfig() = 0;
  virtual TRef<IImageClientConfig> ImageClientConfig() = 0;
  virtual TRef<IImageImport> ImageImportConfig() = 0;
  virtual TRef<IImageSizes> ImageSizes() = 0;
  virtual TRef<IVirtualPrinters> VirtualPrinters() = 0;
  virtual TRef<IPrinterLabels> PrinterLabels() = 0;
  virtual TRef<IPrintSetupConfig> PrintSetupConfig() = 0;
  virtual TRef<IProviderPrint> ProviderPrint() = 0;
  virtual TRef<IProviderMailMerge> ProviderMailMerge() = 0;
  virtual TRef<IWorkList> WorkList() = 0;
  virtual TRef<IWorkLists> WorkLists() = 0;
  virtual TRef<IServerPrinting> ServerPrinting() = 0;
  virtual TRef<IDBMaintenanceConfig> DBMaintenanceConfig() = 0;
  // True when the framework is not the process framework.
  virtual bool RemoteServerConfig() = 0;
  // A new object on every call.
  virtual TRef<ISpecificServerConfig> SpecificServerConfig() = 0;
  virtual TRef<IDBBackupConfig> GetDBBackupConfig(const std::string& serverName) = 0;
  // A new view on the TLS settings of one server endpoint on every call.
  virtual TRef<IServerTransportTLS> GetServerTransportTLS(TTLSServerInstance instance) = 0;
  // The framework's ID.
  virtual std::string ID() = 0;

  // Made on first use under the creation lock; a creation that raises leaves the member to be
  // made by the next call.
  virtual TRef<IAckSubscribersConfig> AckSubscribersConfig() = 0;
  virtual TRef<ITolvaneManagerConfig> TolvaneManager() = 0;
  virtual TRef<IELSConfig> ELSConfig() = 0;
  virtual TRef<IELSExternalConfig> ELSExternalConfig() = 0;
  virtual TRef<IELSInternalConfig> ELSInternalConfig() = 0;
  virtual TRef<IQDOrgCAConfig> QDOrgCAConfig() = 0;
  virtual TRef<IQDServerCAConfig> QDServerCAConfig() = 0;
  virtual TRef<IRecentInboundOrderConfig> RecentInboundOrderConfig() = 0;
  virtual TRef<IVMRCacheConfig> VMRCacheConfig() = 0;
  // Made with the framework configuration.
  virtual TRef<IApptConfig> AppointmentConfig() = 0;
  virtual TRef<IEHRArchetypesConfig> EHRArchetypesConfig() = 0;
  virtual TRef<IFaxConfig> FaxConfig() = 0;
  virtual TRef<IHIServiceConfig> HIService() = 0;
  virtual TRef<IPCEHRServiceConfig> PCEHRService() = 0;
  virtual TRef<ISplashScreen> SplashScreenConfig() = 0;
  virtual TRef<IPrescriptionScript> PrescriptionScript() = 0;
  virtual TRef<ISMDAgentConfig> SMD_Agent() = 0;
  virtual TRef<IUpgradeHistory> UpgradeHistory() = 0;
  virtual TRef<ISMDRequirementsChecklist> SMDRequirementsChecklist() = 0;
  virtual TRef<ICDSConfig> CDSConfig() = 0;
  virtual TRef<IPrescribableConfig> PrescribableConfig() = 0;
  virtual TRef<ICommonHL7SettingsConfig> CommonHL7SettingsConfig() = 0;
  virtual TRef<IGelloSQLConfig> GelloSQLConfig() = 0;
  virtual TRef<IHL7LintConfig> HL7LintConfig() = 0;
  virtual TRef<IIndexConfig> IndexConfig() = 0;
  virtual TRef<IOnlineApplicationConfig> OnlineApplicationConfig() = 0;
  virtual TRef<IMyHealthRecordConfig> MyHealthRecordConfig() = 0;
  virtual TRef<IOrderServerConfig> GetOrderServerConfig() = 0;
  virtual TRef<IProviderBulkEditorConfig> GetProviderBulkEditorConfig() = 0;
  // The certificate directory's address and search base.
  virtual TRef<IDirectoryConfig> DirectoryConfig() = 0;
  virtual TRef<IDataRepositoryConfig> DataRepositoryConfig() = 0;
  virtual TRef<IBreakGlassConfig> BreakGlassConfig() = 0;
  virtual TRef<IOnlineConfig> OnlineConfig() = 0;
  virtual TRef<IElectronicPrescribing> ElectronicPrescribing() = 0;
  virtual TRef<IUserMessageConfig> UserMessageConfig() = 0;
  // A new object on every call; two for one instance read and write one section.
  virtual TRef<ICAConfig> GetCAConfig(const std::string& caInstance) = 0;
};

}  // namespace halyard
