// Every generated accessor of every class table: default on an empty store, the text the store
// holds after a write, the value read back, flushes, secrets and resets.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/DBBackupConfigCasesGen.h"
#include "config/ServerTransportTLS.h"
#include "config/ServerTransportTLSCasesGen.h"
#include "config/HTMLConfig.h"
#include "config/HTMLConfigCasesGen.h"
#include "config/ModifierConfig.h"
#include "config/ModifierConfigCasesGen.h"
#include "config/PatientMatchingConfig.h"
#include "config/ServerEventsConfig.h"
#include "config/ServerEventsConfigCasesGen.h"
#include "config/GynaeRegisterReportingCasesGen.h"
#include "config/DefaultTolvaneConfigCasesGen.h"
#include "config/SatelliteConfigCasesGen.h"
#include "config/NetworkConsoleCasesGen.h"
#include "config/PIDConfigCasesGen.h"
#include "config/DemographicsConnectorConfigCasesGen.h"
#include "config/DialPhoneConfigCasesGen.h"
#include "config/ArchetypeConfigCasesGen.h"
#include "config/SnomedLiteCasesGen.h"
#include "config/DeliveryConfig.h"
#include "config/DeliveryConfigCasesGen.h"
#include "config/DocumentNotificationConfigCasesGen.h"
#include "config/EditingDefaultsCasesGen.h"
#include "config/MessageOptionsConfig.h"
#include "config/MessageOptionsConfigCasesGen.h"
#include "config/TickerConfigCasesGen.h"
#include "config/EditingModelConfig.h"
#include "config/EditingModelConfigCasesGen.h"
#include "config/EMailConfigCasesGen.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/GeneralConfigCasesGen.h"
#include "config/HL7Identity.h"
#include "config/HL7IdentityCasesGen.h"
#include "config/ImageHandling.h"
#include "config/ImageHandlingCasesGen.h"
#include "config/OrderConfig.h"
#include "config/OrderConfigCasesGen.h"
#include "config/SpecificServerConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ScanReportsConfigCasesGen.h"
#include "config/ServerParameters.h"
#include "config/ServerParametersCasesGen.h"
#include "config/SpecificServerConfigCasesGen.h"
#include "config/UpgradeConfigCasesGen.h"
#include "config/AckSubscribersConfig.h"
#include "config/AckSubscriberConfigCasesGen.h"
#include "config/ApptConfig.h"
#include "config/ApptConfigCasesGen.h"
#include "config/CAConfig.h"
#include "config/CAConfigCasesGen.h"
#include "config/CDSConfig.h"
#include "config/CDSConfigCasesGen.h"
#include "config/HL7LintConfigCasesGen.h"
#include "config/DataRepositoryConfig.h"
#include "config/DataRepositoryConfigCasesGen.h"
#include "config/IndexConfigCasesGen.h"
#include "config/RecentInboundOrderConfigCasesGen.h"
#include "config/VMRCacheConfigCasesGen.h"
#include "config/EHRArchetypesConfig.h"
#include "config/EHRArchetypesConfigCasesGen.h"
#include "config/EHealthConfig.h"
#include "config/ElectronicPrescribingConfigCasesGen.h"
#include "config/HIServiceConfigCasesGen.h"
#include "config/MyHealthRecordConfigCasesGen.h"
#include "config/PCEHRServiceConfigCasesGen.h"
#include "config/ELSConfig.h"
#include "config/ELSConfigCasesGen.h"
#include "config/SMDAgentConfigCasesGen.h"
#include "config/ELSDirectoryConfig.h"
#include "config/ELSExternalConfigCasesGen.h"
#include "config/ELSInternalConfigCasesGen.h"
#include "config/SMDRequirementsChecklistCasesGen.h"
#include "config/OnlineApplicationConfig.h"
#include "config/OnlineApplicationConfigCasesGen.h"
#include "config/TolvaneManagerConfigCasesGen.h"
#include "config/OnlineConfig.h"
#include "config/BreakGlassConfigCasesGen.h"
#include "config/OnlineConfigCasesGen.h"
#include "config/UserMessageConfigCasesGen.h"
#include "config/OrderServerConfig.h"
#include "config/CommonHL7SettingsConfigCasesGen.h"
#include "config/FaxConfigCasesGen.h"
#include "config/OrderServerConfigCasesGen.h"
#include "config/PrescribableConfigCasesGen.h"
#include "config/SplashScreenCasesGen.h"
#include "config/PrescriptionScript.h"
#include "config/PrescriptionScriptCasesGen.h"
#include "config/ProviderBulkEditorConfig.h"
#include "config/ProviderBulkEditorConfigCasesGen.h"

namespace halyard {
namespace {

using ConfigTablesTest = ConfigTest;

TEST_F(ConfigTablesTest, GeneralConfig) {
  RunCases<IGeneralConfigGen>(*Config()->GeneralConfig(), GeneralConfigCases());
}

TEST_F(ConfigTablesTest, SpecificServerConfig) {
  RunCases<ISpecificServerConfigGen>(*Config()->SpecificServerConfig(),
                                     SpecificServerConfigCases());
}

TEST_F(ConfigTablesTest, OrderConfig) {
  RunCases<IOrderConfigGen>(*Config()->OrderConfig(), OrderConfigCases());
}

TEST_F(ConfigTablesTest, HL7Identity) {
  RunCases<IHL7IdentityGen>(*Config()->Identity(), HL7IdentityCases());
}

TEST_F(ConfigTablesTest, ImageHandling) {
  RunCases<IImageHandlingGen>(*Config()->ImageHandling(), ImageHandlingCases());
}

TEST_F(ConfigTablesTest, EditingModelConfig) {
  RunCases<IHL7EditingConfigGen>(*Config()->EditingConfig(), EditingModelConfigCases());
}

TEST_F(ConfigTablesTest, EMailConfig) {
  RunCases<IEmailConfigGen>(*Config()->EmailConfig(), EMailConfigCases());
}

TEST_F(ConfigTablesTest, UpgradeConfig) {
  RunCases<IUpgradeConfigGen>(*Config()->UpgradeConfig(), UpgradeConfigCases());
}

TEST_F(ConfigTablesTest, ServerParameters) {
  RunCases<IServerParametersGen>(*Config()->ServerParameters(), ServerParametersCases());
}

TEST_F(ConfigTablesTest, TickerConfig) {
  RunCases<ITickerConfigGen>(*Config()->TickerConfig(), TickerConfigCases());
}

TEST_F(ConfigTablesTest, MessageOptionsConfig) {
  RunCases<IMessageOptionsConfigGen>(*Config()->MessageOptionsConfig(),
                                     MessageOptionsConfigCases());
}

TEST_F(ConfigTablesTest, DocumentNotificationConfig) {
  RunCases<IDocumentNotificationConfigGen>(*Config()->DocumentNotificationConfig(),
                                           DocumentNotificationConfigCases());
}

TEST_F(ConfigTablesTest, EditingDefaults) {
  RunCases<IEditingDefaultsGen>(*Config()->EditingDefaults(), EditingDefaultsCases());
}

TEST_F(ConfigTablesTest, DeliveryConfig) {
  RunCases<IDeliveryConfigGen>(*Config()->DeliveryConfig(), DeliveryConfigCases());
}

TEST_F(ConfigTablesTest, ScanReportsConfig) {
  RunCases<IScanReportsConfigGen>(*Config()->ScanReportsConfig(), ScanReportsConfigCases());
}

TEST_F(ConfigTablesTest, DBBackupConfig) {
  RunCases<IDBBackupConfigGen>(*Config()->GetDBBackupConfig("DB1"), DBBackupConfigCases(),
                               {{"ServerName", "DB1"}});
}

TEST_F(ConfigTablesTest, ServerTransportTLS) {
  RunCases<IServerTransportTLSGen>(*Config()->GetServerTransportTLS(TTLSServerInstance::tsiQDC2),
                                   ServerTransportTLSCases(), {{"Port", "QDC2"}});
}

TEST_F(ConfigTablesTest, ServerEventsConfig) {
  RunCases<IServerEventsConfigGen>(*Config()->ServerEvents(), ServerEventsConfigCases());
}

TEST_F(ConfigTablesTest, GynaeRegisterReporting) {
  RunCases<IGynaeRegisterReportingGen>(*Config()->GynaeRegisterConfig(),
                                       GynaeRegisterReportingCases());
}

TEST_F(ConfigTablesTest, DefaultTolvaneConfig) {
  RunCases<IDefaultTolvaneConfigGen>(*Config()->DefaultTolvaneConfig(),
                                     DefaultTolvaneConfigCases());
}

TEST_F(ConfigTablesTest, SatelliteConfig) {
  RunCases<ISatelliteConfigGen>(*Config()->SatelliteConfig(), SatelliteConfigCases());
}

TEST_F(ConfigTablesTest, NetworkConsole) {
  RunCases<INetworkConsoleConfigGen>(*Config()->NetworkConsole(), NetworkConsoleCases());
}

TEST_F(ConfigTablesTest, PIDConfig) {
  RunCases<IPIDConfigGen>(*Config()->PIDConfig(), PIDConfigCases());
}

TEST_F(ConfigTablesTest, DemographicsConnectorConfig) {
  RunCases<IDemographicsConnectorConfigGen>(*Config()->DemographicsConnector(),
                                            DemographicsConnectorConfigCases());
}

TEST_F(ConfigTablesTest, DialPhoneConfig) {
  RunCases<IDialPhoneConfigGen>(*Config()->DialPhoneConfig(), DialPhoneConfigCases());
}

TEST_F(ConfigTablesTest, ArchetypeConfig) {
  RunCases<IArchetypeConfigGen>(*Config()->ArchetypeConfig(), ArchetypeConfigCases());
}

TEST_F(ConfigTablesTest, SnomedLite) {
  RunCases<ISnomedConfigGen>(*Config()->SnomedConfig(), SnomedLiteCases());
}

TEST_F(ConfigTablesTest, HTMLConfig) {
  RunCases<IHTMLConfigGen>(*Config()->HTMLConfig(), HTMLConfigCases());
}

TEST_F(ConfigTablesTest, ModifierConfig) {
  RunCases<IModifierConfigGen>(*Config()->ModifierConfig(), ModifierConfigCases());
}


TEST_F(ConfigTablesTest, AppointmentsArchetypesAndScripts) {
  RunCases<IApptConfigGen>(*Config()->AppointmentConfig(), ApptConfigCases());
  RunCases<IEHRArchetypesConfigGen>(*Config()->EHRArchetypesConfig(), EHRArchetypesConfigCases());
  RunCases<IPrescriptionScriptGen>(*Config()->PrescriptionScript(), PrescriptionScriptCases());
}

TEST_F(ConfigTablesTest, SecureMessagingAndEndpointLocation) {
  RunCases<IELSConfigGen>(*Config()->ELSConfig(), ELSConfigCases());
  RunCases<ISMDAgentConfigGen>(*Config()->SMD_Agent(), SMDAgentConfigCases());
  RunCases<ISMDRequirementsChecklistGen>(*Config()->SMDRequirementsChecklist(),
                                         SMDRequirementsChecklistCases());
  RunCases<IELSExternalConfigGen>(*Config()->ELSExternalConfig(), ELSExternalConfigCases());
  RunCases<IELSInternalConfigGen>(*Config()->ELSInternalConfig(), ELSInternalConfigCases());
}

TEST_F(ConfigTablesTest, CertificateAuthorities) {
  RunCases<ICAConfigGen>(*Config()->GetCAConfig("ORG_CA"), CAConfigCases(),
                         {{"CAInstance", "ORG_CA"}});
}

TEST_F(ConfigTablesTest, EHealthServices) {
  RunCases<IHIServiceConfigGen>(*Config()->HIService(), HIServiceConfigCases());
  RunCases<IPCEHRServiceConfigGen>(*Config()->PCEHRService(), PCEHRServiceConfigCases());
  RunCases<IMyHealthRecordConfigGen>(*Config()->MyHealthRecordConfig(),
                                     MyHealthRecordConfigCases());
  RunCases<IElectronicPrescribingGen>(*Config()->ElectronicPrescribing(),
                                      ElectronicPrescribingConfigCases());
}

TEST_F(ConfigTablesTest, AcknowledgementSubscribers) {
  TRef<IAckSubscriberConfig> subscriber = Config()->AckSubscribersConfig()->GetAckSubscriberConfig(
      MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO"));
  RunCases<IAckSubscriberConfigGen>(*subscriber, AckSubscriberConfigCases(),
                                    {{"SubscriberHDText", "LAB^1.2.3^ISO"}});
}

TEST_F(ConfigTablesTest, OnlineLogInAndApplications) {
  RunCases<IOnlineConfigGen>(*Config()->OnlineConfig(), OnlineConfigCases());
  RunCases<IBreakGlassConfigGen>(*Config()->BreakGlassConfig(), BreakGlassConfigCases());
  RunCases<IUserMessageConfigGen>(*Config()->UserMessageConfig(), UserMessageConfigCases());
  RunCases<IOnlineApplicationConfigGen>(*Config()->OnlineApplicationConfig(),
                                        OnlineApplicationConfigCases());
  RunCases<ITolvaneManagerConfigGen>(*Config()->TolvaneManager(), TolvaneManagerConfigCases());
}

TEST_F(ConfigTablesTest, LocalData) {
  RunCases<IDataRepositoryConfigGen>(*Config()->DataRepositoryConfig(),
                                     DataRepositoryConfigCases());
  RunCases<IVMRCacheConfigGen>(*Config()->VMRCacheConfig(), VMRCacheConfigCases());
  RunCases<IIndexConfigGen>(*Config()->IndexConfig(), IndexConfigCases());
  RunCases<IRecentInboundOrderConfigGen>(*Config()->RecentInboundOrderConfig(),
                                         RecentInboundOrderConfigCases());
}

TEST_F(ConfigTablesTest, RuleAndCheckingTools) {
  RunCases<ICDSConfigGen>(*Config()->CDSConfig(), CDSConfigCases());
  RunCases<IHL7LintConfigGen>(*Config()->HL7LintConfig(), HL7LintConfigCases());
}

TEST_F(ConfigTablesTest, SmallSettings) {
  RunCases<IOrderServerConfigGen>(*Config()->GetOrderServerConfig(), OrderServerConfigCases());
  RunCases<IPrescribableConfigGen>(*Config()->PrescribableConfig(), PrescribableConfigCases());
  RunCases<IFaxConfigGen>(*Config()->FaxConfig(), FaxConfigCases());
  RunCases<ISplashScreenGen>(*Config()->SplashScreenConfig(), SplashScreenCases());
  RunCases<ICommonHL7SettingsConfigGen>(*Config()->CommonHL7SettingsConfig(),
                                        CommonHL7SettingsConfigCases());
  RunCases<IProviderBulkEditorConfigGen>(*Config()->GetProviderBulkEditorConfig(),
                                         ProviderBulkEditorConfigCases());
}

}  // namespace
}  // namespace halyard
