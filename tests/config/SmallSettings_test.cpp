// Defaults of a new installation across the small settings, the order server's HD, and the
// prescription settings that are shared or kept per user.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ApptConfig.h"
#include "config/OrderConfig.h"
#include "config/OrderServerConfig.h"
#include "config/PrescriptionScript.h"
#include "config/ProviderBulkEditorConfig.h"

namespace halyard {
namespace {

using SmallSettingsTest = ConfigTest;

// Reads the small settings from an empty configuration to pin their defaults, then sets some of
// them and inspects the raw text that reaches the fake storage. The later tests fix stored
// formats: an enumeration kept as its number and an HD kept as caret-joined text. The last test
// replaces the running framework's user storage, which separates the settings kept per user from
// those all users share.
TEST_F(SmallSettingsTest, NewInstallationDefaults) {
  TRef<IFrameworkConfig> config = Config();
  TRef<IApptConfig> appointments = config->AppointmentConfig();
  EXPECT_FALSE(appointments->GetApptsEnabled());
  EXPECT_EQ(appointments->GetDefaultLockoutDays(), 7);
  EXPECT_EQ(appointments->GetMaxAvailableAppts(), 200);
  EXPECT_EQ(appointments->GetUsersForSMSCancelMsgText(), "");
  TRef<IOrderServerConfig> orders = config->GetOrderServerConfig();
  EXPECT_TRUE(orders->GetUseOrderServer());
  EXPECT_FALSE(orders->GetOrderServerHD());
  EXPECT_FALSE(orders->GetSaveEncryptedOrders());
  EXPECT_FALSE(orders->GetSendEmailNotificationDefault());
  EXPECT_FALSE(orders->GetSendSMSNotificationDefault());
  EXPECT_EQ(config->FaxConfig()->GetFaxAging(), 14);
  EXPECT_EQ(config->CommonHL7SettingsConfig()->GetFTWordWrapMaximumCharacters(), 85);
  EXPECT_EQ(config->SplashScreenConfig()->GetSplashImageName(), "splashCorrish.jpg");
  EXPECT_EQ(config->GetProviderBulkEditorConfig()->GetUndoLimit(), 100);
  EXPECT_EQ(config->GetProviderBulkEditorConfig()->GetProfile(), "au");
  TRef<IPrescriptionScript> script = config->PrescriptionScript();
  EXPECT_EQ(script->GetPrinter(), "Default Windows Printer");
  EXPECT_TRUE(script->GetProvideLinesforHandWrittenSection());
  EXPECT_FALSE(script->GetPrePrintedPrescriberName());
}

TEST_F(SmallSettingsTest, ConsentDefaultIsStoredAsItsOrdinal) {
  TRef<IOrderConfig> orders = Config()->OrderConfig();
  // The number stored is the position in the enumeration, "2" for cdNo, so reordering its values
  // would change the meaning of settings already saved.
  orders->SetOrderHubSendSMSDefault(TConsentDefault::cdNo);
  EXPECT_EQ(FStore->Global()->ReadString("ORDER_SETUP", "DEFAULT_SEND_SMS", ""), "2");
  EXPECT_EQ(orders->GetOrderHubSendSMSDefault(), TConsentDefault::cdNo);
}

TEST_F(SmallSettingsTest, OrderServerHDIsNullUnlessTheTextHoldsOne) {
  TRef<IOrderServerConfig> orders = Config()->GetOrderServerConfig();
  orders->SetOrderServerHD(MakeRef<TDefaultHD>("HUB", "1.2.36.9", "ISO"));
  EXPECT_EQ(FStore->Global()->ReadString("HOPESERVER", "ORDERSERVER_HD", ""), "HUB^1.2.36.9^ISO");
  TRef<IHL7HD> read = orders->GetOrderServerHD();
  // The reference is asserted first because the getter may return null; the lines below would
  // otherwise go through a null reference.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetNameSpaceID(), "HUB");
  EXPECT_EQ(read->GetUniversalID(), "1.2.36.9");
  EXPECT_EQ(read->GetUniversalIDType(), "ISO");
  // These texts hold no component at all: "^^" is three empty parts with their separators. They
  // read as null, not as an HD with empty fields, so callers need only the null test.
  for (const char* stored : {"", "~", "^^"}) {
    SCOPED_TRACE(stored);
    FStore->Global()->Set("HOPESERVER", "ORDERSERVER_HD", stored);
    EXPECT_FALSE(orders->GetOrderServerHD());
  }
  orders->SetOrderServerHD(nullptr);
  // Setting null writes an empty text and keeps the key. Had the key been removed, the fallback
  // "(none)" would be returned.
  EXPECT_EQ(FStore->Global()->ReadString("HOPESERVER", "ORDERSERVER_HD", "(none)"), "");
}

TEST_F(SmallSettingsTest, PrescriptionStateIsSharedAndPrescriberStateIsPerUser) {
  TRef<IPrescriptionScript> script = Config()->PrescriptionScript();
  script->SetPrescriptionState("NSW");
  script->SetPrescriberState("VIC");
  // An empty second storage stands for another user. The script object was obtained before the
  // swap, so it has to look up the current user's storage at each call.
  TRef<TFakeStorage> otherUser = MakeRef<TFakeStorage>();
  RunningTestFramework().FUserStorage = otherUser;
  EXPECT_EQ(script->GetPrescriptionState(), "NSW");
  // "VIC" went to the first user's storage, so the second user sees an empty state while the
  // shared "NSW" is still found.
  EXPECT_EQ(script->GetPrescriberState(), "");
  script->SetPrinter("Ward Printer");
  EXPECT_EQ(otherUser->ReadString("PERSCRIPTION_SCRIPT_SETUP", "VIRTUALPRINTER", ""),
            "Ward Printer");
  // The first user's value is still in place: the swap and the later write touched only the second
  // storage.
  EXPECT_EQ(FStore->User()->ReadString("PERSCRIPTION_SCRIPT_SETUP", "PERSCRIBER_STATE", ""), "VIC");
}

}  // namespace
}  // namespace halyard
