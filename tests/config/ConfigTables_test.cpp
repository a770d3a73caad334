// Every generated accessor of the practice-wide and per-user class tables: default on an empty
// store, the text the store holds after a write, the value read back, flushes, secrets and resets.
// The server and service tables are in ConfigTablesServers_test.cpp and
// ConfigTablesServices_test.cpp: one unit compiling the cases of every table was the slowest of
// the build.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/AckSubscribersConfig.h"
#include "config/ApptConfig.h"
#include "config/CAConfig.h"
#include "config/CDSConfig.h"
#include "config/DataRepositoryConfig.h"
#include "config/DeliveryConfig.h"
#include "config/DeliveryConfigCasesGen.h"
#include "config/DocumentNotificationConfigCasesGen.h"
#include "config/EHRArchetypesConfig.h"
#include "config/EHealthConfig.h"
#include "config/ELSConfig.h"
#include "config/ELSDirectoryConfig.h"
#include "config/EMailConfigCasesGen.h"
#include "config/EditingDefaultsCasesGen.h"
#include "config/EditingModelConfig.h"
#include "config/EditingModelConfigCasesGen.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/GeneralConfigCasesGen.h"
#include "config/HL7Identity.h"
#include "config/HL7IdentityCasesGen.h"
#include "config/HTMLConfig.h"
#include "config/ImageHandling.h"
#include "config/ImageHandlingCasesGen.h"
#include "config/MessageOptionsConfig.h"
#include "config/MessageOptionsConfigCasesGen.h"
#include "config/ModifierConfig.h"
#include "config/OnlineApplicationConfig.h"
#include "config/OnlineConfig.h"
#include "config/OrderConfig.h"
#include "config/OrderConfigCasesGen.h"
#include "config/OrderServerConfig.h"
#include "config/PatientMatchingConfig.h"
#include "config/PrescriptionScript.h"
#include "config/ProviderBulkEditorConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ScanReportsConfigCasesGen.h"
#include "config/ServerEventsConfig.h"
#include "config/ServerParameters.h"
#include "config/ServerParametersCasesGen.h"
#include "config/ServerTransportTLS.h"
#include "config/SpecificServerConfig.h"
#include "config/SpecificServerConfigCasesGen.h"
#include "config/TickerConfigCasesGen.h"
#include "config/UpgradeConfigCasesGen.h"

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

}  // namespace
}  // namespace halyard
