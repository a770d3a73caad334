// Every generated accessor of the online, messaging, e-health and small class tables: default on
// an empty store, the text the store holds after a write, the value read back, flushes, secrets
// and resets (as in ConfigTables_test.cpp).
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/AckSubscriberConfigCasesGen.h"
#include "config/AckSubscribersConfig.h"
#include "config/ApptConfig.h"
#include "config/ApptConfigCasesGen.h"
#include "config/BreakGlassConfigCasesGen.h"
#include "config/CAConfig.h"
#include "config/CAConfigCasesGen.h"
#include "config/CDSConfig.h"
#include "config/CDSConfigCasesGen.h"
#include "config/CommonHL7SettingsConfigCasesGen.h"
#include "config/DataRepositoryConfig.h"
#include "config/DataRepositoryConfigCasesGen.h"
#include "config/DeliveryConfig.h"
#include "config/EHRArchetypesConfig.h"
#include "config/EHRArchetypesConfigCasesGen.h"
#include "config/EHealthConfig.h"
#include "config/ELSConfig.h"
#include "config/ELSConfigCasesGen.h"
#include "config/ELSDirectoryConfig.h"
#include "config/ELSExternalConfigCasesGen.h"
#include "config/ELSInternalConfigCasesGen.h"
#include "config/EditingModelConfig.h"
#include "config/ElectronicPrescribingConfigCasesGen.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FaxConfigCasesGen.h"
#include "config/GeneralConfig.h"
#include "config/HIServiceConfigCasesGen.h"
#include "config/HL7Identity.h"
#include "config/HL7LintConfigCasesGen.h"
#include "config/HTMLConfig.h"
#include "config/ImageHandling.h"
#include "config/IndexConfigCasesGen.h"
#include "config/MessageOptionsConfig.h"
#include "config/ModifierConfig.h"
#include "config/MyHealthRecordConfigCasesGen.h"
#include "config/OnlineApplicationConfig.h"
#include "config/OnlineApplicationConfigCasesGen.h"
#include "config/OnlineConfig.h"
#include "config/OnlineConfigCasesGen.h"
#include "config/OrderConfig.h"
#include "config/OrderServerConfig.h"
#include "config/OrderServerConfigCasesGen.h"
#include "config/PCEHRServiceConfigCasesGen.h"
#include "config/PatientMatchingConfig.h"
#include "config/PrescribableConfigCasesGen.h"
#include "config/PrescriptionScript.h"
#include "config/PrescriptionScriptCasesGen.h"
#include "config/ProviderBulkEditorConfig.h"
#include "config/ProviderBulkEditorConfigCasesGen.h"
#include "config/DirectoryConfig.h"
#include "config/DirectoryConfigCasesGen.h"
#include "config/RecentInboundOrderConfigCasesGen.h"
#include "config/SMDAgentConfigCasesGen.h"
#include "config/SMDRequirementsChecklistCasesGen.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerEventsConfig.h"
#include "config/ServerParameters.h"
#include "config/ServerTransportTLS.h"
#include "config/SpecificServerConfig.h"
#include "config/SplashScreenCasesGen.h"
#include "config/TolvaneManagerConfigCasesGen.h"
#include "config/UserMessageConfigCasesGen.h"
#include "config/VMRCacheConfigCasesGen.h"

namespace halyard {
namespace {

using ConfigTablesTest = ConfigTest;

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
  RunCases<IDirectoryConfigGen>(*Config()->DirectoryConfig(), DirectoryConfigCases());
}

}  // namespace
}  // namespace halyard
