// Every generated accessor of the server, instance and connector class tables: default on an
// empty store, the text the store holds after a write, the value read back, flushes, secrets and
// resets (as in ConfigTables_test.cpp).
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/AckSubscribersConfig.h"
#include "config/ApptConfig.h"
#include "config/ArchetypeConfigCasesGen.h"
#include "config/CAConfig.h"
#include "config/CDSConfig.h"
#include "config/DBBackupConfigCasesGen.h"
#include "config/DataRepositoryConfig.h"
#include "config/DefaultTolvaneConfigCasesGen.h"
#include "config/DeliveryConfig.h"
#include "config/DemographicsConnectorConfigCasesGen.h"
#include "config/DialPhoneConfigCasesGen.h"
#include "config/EHRArchetypesConfig.h"
#include "config/EHealthConfig.h"
#include "config/ELSConfig.h"
#include "config/ELSDirectoryConfig.h"
#include "config/EditingModelConfig.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/GynaeRegisterReportingCasesGen.h"
#include "config/HL7Identity.h"
#include "config/HTMLConfig.h"
#include "config/HTMLConfigCasesGen.h"
#include "config/ImageHandling.h"
#include "config/MessageOptionsConfig.h"
#include "config/ModifierConfig.h"
#include "config/ModifierConfigCasesGen.h"
#include "config/NetworkConsoleCasesGen.h"
#include "config/OnlineApplicationConfig.h"
#include "config/OnlineConfig.h"
#include "config/OrderConfig.h"
#include "config/OrderServerConfig.h"
#include "config/PIDConfigCasesGen.h"
#include "config/PatientMatchingConfig.h"
#include "config/PrescriptionScript.h"
#include "config/ProviderBulkEditorConfig.h"
#include "config/SatelliteConfigCasesGen.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerEventsConfig.h"
#include "config/ServerEventsConfigCasesGen.h"
#include "config/ServerParameters.h"
#include "config/ServerTransportTLS.h"
#include "config/ServerTransportTLSCasesGen.h"
#include "config/SnomedLiteCasesGen.h"
#include "config/SpecificServerConfig.h"

namespace halyard {
namespace {

using ConfigTablesTest = ConfigTest;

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

}  // namespace
}  // namespace halyard
