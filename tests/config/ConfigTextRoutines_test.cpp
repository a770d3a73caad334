// The configuration's text routines.
#include "config/ConfigTextRoutines.h"

#include <gtest/gtest.h>

#include "config/SpecificServerConfig.h"

namespace halyard {
namespace {

TEST(ConfigTextRoutines, SplitDatabaseConnectionForms) {
  struct Case {
    const char* text;
    const char* server;
    const char* port;
    const char* path;
  } cases[] = {
      {R"(\\dbhost\data\site.fdb)", "dbhost", "3050", R"(data\site.fdb)"},
      {R"(\\dbhost@3051\data\site.fdb)", "dbhost", "3051", R"(data\site.fdb)"},
      {"tcp://dbhost:3051/C:/data/site.fdb", "dbhost", "3051", "C:/data/site.fdb"},
      {R"(dbhost/3051:C:\data\site.fdb)", "dbhost", "3051", R"(C:\data\site.fdb)"},
      {R"(dbhost:C:\data\site.fdb)", "dbhost", "3050", R"(C:\data\site.fdb)"},
      {R"(C:\data\site.fdb)", "", "0", R"(C:\data\site.fdb)"},
      {"site.fdb", "", "0", "site.fdb"},
      // A server part that is never ended keeps the whole text as the path.
      {R"(\\dbhost)", "", "3050", R"(\\dbhost)"},
      {"tcp://dbhost", "", "3050", "tcp://dbhost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string server = "x", port = "x", path = "x";
    SplitDatabaseConnection(c.text, server, port, path);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(path, c.path);
  }
  EXPECT_EQ(DatabaseConnectionServer(R"(dbhost:C:\data\site.fdb)"), "dbhost");
  EXPECT_EQ(DatabaseConnectionDirectory(R"(dbhost:C:\data\site.fdb)"), R"(C:\data\)");
  EXPECT_EQ(DatabaseConnectionFileName(R"(dbhost:C:\data\site.fdb)"), "site.fdb");
  EXPECT_EQ(DatabaseConnectionDirectory("site.fdb"), "\\");
  EXPECT_EQ(DatabaseConnectionDirectory("dbhost:  "), "");
}

TEST(ConfigTextRoutines, TLSNames) {
  EXPECT_EQ(StrToTLSCipherSuiteSecurityLevel("high"), TTLSCipherSuiteSecurityLevel::tlsCSSL_High);
  EXPECT_EQ(StrToTLSCipherSuiteSecurityLevel("INSECURE"),
            TTLSCipherSuiteSecurityLevel::tlsCSSL_Insecure);
  EXPECT_EQ(StrToTLSCipherSuiteSecurityLevel("Highest"),
            TTLSCipherSuiteSecurityLevel::tlsCSSL_Highest);
  EXPECT_EQ(StrToTLSCipherSuiteSecurityLevel(""), TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal);
  EXPECT_EQ(StrToTLSCipherSuiteSecurityLevel("strong"),
            TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal);
  EXPECT_TRUE(IsSupportedTLSProtocolName("TLS1_2"));
  EXPECT_TRUE(IsSupportedTLSProtocolName("TLS1_3"));
  EXPECT_FALSE(IsSupportedTLSProtocolName("tls1_2"));
  EXPECT_FALSE(IsSupportedTLSProtocolName("TLS1_1"));
}

TEST(ConfigTextRoutines, CommonNameFromSubject) {
  EXPECT_EQ(CommonNameFromSubject("CN=Practice A,O=Clinic"), "Practice A");
  EXPECT_EQ(CommonNameFromSubject("OU=Unit,CN=Server"), "Server");
  EXPECT_EQ(CommonNameFromSubject("O=Clinic"), "O=Clinic");
  EXPECT_EQ(CommonNameFromSubject("CN=,O=Clinic"), "");
}

TEST(ConfigTextRoutines, EmailAddresses) {
  struct Case {
    const char* address;
    bool valid;
  } cases[] = {
      {"jo.smith-2_x@clinic.example.com", true},
      {"a@b.c", true},
      {"a@b_c.d-e", true},
      {"", false},
      {" jo@clinic.com", false},
      {"jo@clinic.com ", false},
      {"jo.clinic.com", false},
      {"jo@clinic", false},
      {"jo@clinic.com\n", false},
      {"jo+tag@clinic.com", false},
      {"jo@@clinic.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsValidEmailAddress(c.address), c.valid);
  }
  EXPECT_EQ(DefaultEmailAddressFor("Clinic One!", "Halyard"),
            std::string("ClinicOne@Halyard.") + kDefaultEmailDomain);
  EXPECT_EQ(DefaultEmailAddressFor("", "Halyard"), std::string("unknown@") + kDefaultEmailDomain);
}

TEST(ConfigTextRoutines, PlaceholderPrinterNamesAndHDRecords) {
  for (const char* name : {"Default Printer", "Windows Default Printer",
                           "Default Session Printer", "Default Windows Printer"})
    EXPECT_TRUE(IsDefaultPrinterName(name)) << name;
  for (const char* name : {"default printer", " Default Printer", "", "Laser 2"})
    EXPECT_FALSE(IsDefaultPrinterName(name)) << name;
  TRef<IHL7HD> hd = HDFromRecord(kDefaultMasterServer);
  EXPECT_EQ(hd->GetNameSpaceID(), "Master Repository Service");
  EXPECT_EQ(hd->GetUniversalID(), "F7DCADA8-AB2F-4058-BC5A-9A13ECDB594F");
  EXPECT_EQ(hd->GetUniversalIDType(), "GUID");
}

}  // namespace
}  // namespace halyard
