// Provider numbers handed out once across processes, label sections chosen by ID, the stored
// page orientation, work-list definitions and the server printing map.
#include "config/PrintingConfig.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "ConfigFixture.h"
#include "config/PrintSetupConfigCasesGen.h"
#include "config/PrinterLabelsCasesGen.h"
#include "config/ProviderMailMergeCasesGen.h"
#include "config/ProviderPrintCasesGen.h"
#include "config/ServerPrintingCasesGen.h"
#include "config/VirtualPrintersCasesGen.h"
#include "config/WorkListCasesGen.h"
#include "config/WorkListsCasesGen.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using PrintingConfigTest = ConfigTest;
using PrintingConfigStoreTest = ConfigStoreTest;

TEST_F(PrintingConfigTest, TableProperties) {
  RunCases<IVirtualPrintersGen>(*Config()->VirtualPrinters(), VirtualPrintersCases());
  RunCases<IPrinterLabelsGen>(*Config()->PrinterLabels(), PrinterLabelsCases(), {{"ID", "0"}});
  RunCases<IPrintSetupConfigGen>(*Config()->PrintSetupConfig(), PrintSetupConfigCases());
  RunCases<IProviderPrintGen>(*Config()->ProviderPrint(), ProviderPrintCases());
  RunCases<IProviderMailMergeGen>(*Config()->ProviderMailMerge(), ProviderMailMergeCases());
  RunCases<IWorkListGen>(*Config()->WorkList(), WorkListCases());
  RunCases<IWorkListsGen>(*Config()->WorkLists(), WorkListsCases());
  RunCases<IServerPrintingGen>(*Config()->ServerPrinting(), ServerPrintingCases());
}

TEST_F(PrintingConfigTest, ProviderNumbersAreHandedOutInOrderOfFirstUse) {
  TRef<IProviderPrint> print = Config()->ProviderPrint();
  TFakeStorage& global = StoreNamed("global");
  struct Case {
    std::string IDText;
    int Number;
  };
  const Case cases[] = {{"A", 0}, {"B", 1}, {"A", 0}, {"abc", 2}, {"ABC", 3}, {"B", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.IDText);
    EXPECT_EQ(print->StrToID(c.IDText), c.Number);
  }
  EXPECT_EQ(global.ReadString("PROVIDER0", "ID", ""), "A");
  EXPECT_EQ(print->GetIDStr(3), "ABC");

  // An empty text gets the first number without an identifier and claims nothing.
  const auto before = global.Values();
  EXPECT_EQ(print->StrToID(""), 4);
  EXPECT_EQ(global.Values(), before);
  // A number whose identifier was cleared is handed out again.
  print->SetIDStr(1, "");
  EXPECT_EQ(print->StrToID("C"), 1);
}

TEST_F(PrintingConfigTest, ProviderChoicesLiveInTheProvidersSection) {
  TRef<IProviderPrint> print = Config()->ProviderPrint();
  TFakeStorage& global = StoreNamed("global");
  EXPECT_FALSE(print->GetPrint(7));
  EXPECT_EQ(print->GetStyleSheet(7), "");
  print->SetPrint(7, true);
  print->SetFax(7, true);
  print->SetLabelPrint(-1, true);
  print->SetPrinterSetup(7, "tray 2");
  print->SetLabelPrintSetup(7, "labels");
  print->SetStyleSheet(7, "plain.xsl");
  EXPECT_EQ(global.Values(), (std::map<std::string, std::string>{
                                 {"PROVIDER7/PRINT", "1"},
                                 {"PROVIDER7/FAX", "1"},
                                 {"PROVIDER-1/LABELPRINT", "1"},
                                 {"PROVIDER7/PRINTERSETUP", "tray 2"},
                                 {"PROVIDER7/LABELPRINTERSETUP", "labels"},
                                 {"PROVIDER7/STYLESHEET", "plain.xsl"},
                             }));
  EXPECT_TRUE(print->GetPrint(7));
  EXPECT_TRUE(print->GetFax(7));
  EXPECT_TRUE(print->GetLabelPrint(-1));
  EXPECT_FALSE(print->GetLabelPrint(7));
  EXPECT_EQ(print->GetPrinterSetup(7), "tray 2");
  EXPECT_EQ(print->GetLabelPrintSetup(7), "labels");
  EXPECT_EQ(print->GetStyleSheet(7), "plain.xsl");
}

// Two processes claiming numbers at once over one settings file never share a number.
TEST_F(PrintingConfigStoreTest, TwoProcessesNeverGetOneNumber) {
  constexpr int kEach = 12;
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // never outlive a parent that failed
    close(results[0]);
    int status = 1;
    try {
      Start();
      TRef<IProviderPrint> print = FrameworkConfig()->ProviderPrint();
      for (int index = 0; index < kEach; ++index) {
        const int number = print->StrToID("child" + std::to_string(index));
        (void)!write(results[1], &number, sizeof number);
      }
      StopFramework();
      status = 0;
    } catch (...) {
    }
    _exit(status);
  }
  close(results[1]);
  Start();
  TRef<IProviderPrint> print = FrameworkConfig()->ProviderPrint();
  std::map<int, std::string> claimed;
  for (int index = 0; index < kEach; ++index) {
    const std::string text = "parent" + std::to_string(index);
    const int number = print->StrToID(text);
    EXPECT_TRUE(claimed.emplace(number, text).second) << number;
  }
  int number = 0;
  int childIndex = 0;
  while (read(results[0], &number, sizeof number) == sizeof number) {
    const std::string text = "child" + std::to_string(childIndex++);
    EXPECT_TRUE(claimed.emplace(number, text).second) << number << " claimed twice";
  }
  close(results[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(childIndex, kEach);
  ASSERT_EQ(claimed.size(), 2u * kEach);
  // Numbers 0 to 2 * kEach - 1, each holding the text that claimed it.
  EXPECT_EQ(claimed.begin()->first, 0);
  EXPECT_EQ(claimed.rbegin()->first, 2 * kEach - 1);
  for (const auto& [claimedNumber, text] : claimed) {
    SCOPED_TRACE(text);
    EXPECT_EQ(print->GetIDStr(claimedNumber), text);
    EXPECT_EQ(print->StrToID(text), claimedNumber);
  }
}

TEST_F(PrintingConfigTest, LabelIDSwitchesEveryPropertyToItsSection) {
  TRef<IPrinterLabels> labels = Config()->PrinterLabels();
  TFakeStorage& global = StoreNamed("global");
  EXPECT_EQ(labels->GetID(), 0);
  labels->SetLayoutName("zero");
  labels->SetID(12);
  EXPECT_EQ(labels->GetLayoutName(), "");
  labels->SetLayoutName("twelve");
  labels->SetPrinterOrientation(TPrinterOrientation::poLandscape);
  EXPECT_EQ(global.ReadString("LABELS0", "LABELLAYOUTNAME", ""), "zero");
  EXPECT_EQ(global.ReadString("LABELS12", "LABELLAYOUTNAME", ""), "twelve");
  EXPECT_EQ(global.ReadString("LABELS12", "ORIENTATION", ""), "2");
  labels->SetID(0);
  EXPECT_EQ(labels->GetLayoutName(), "zero");
  EXPECT_EQ(labels->GetPrinterOrientation(), TPrinterOrientation::poPortrait);
  // The one object is shared by every caller of the framework configuration.
  EXPECT_EQ(Config()->PrinterLabels().get(), labels.get());
}

TEST_F(PrintingConfigTest, OnlyAStoredOneReadsAsPortrait) {
  struct Case {
    const char* Stored;  // null: no key
    TPrinterOrientation Expected;
  };
  const Case cases[] = {
      {nullptr, TPrinterOrientation::poPortrait}, {"1", TPrinterOrientation::poPortrait},
      {"0", TPrinterOrientation::poLandscape},    {"2", TPrinterOrientation::poLandscape},
      {"7", TPrinterOrientation::poLandscape},
  };
  TRef<IPrinterLabels> labels = Config()->PrinterLabels();
  TFakeStorage& global = StoreNamed("global");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "missing");
    global.Clear();
    if (c.Stored) global.Set("LABELS0", "ORIENTATION", c.Stored);
    EXPECT_EQ(labels->GetPrinterOrientation(), c.Expected);
  }
  labels->SetPrinterOrientation(TPrinterOrientation::poPortrait);
  EXPECT_EQ(global.ReadString("LABELS0", "ORIENTATION", ""), "1");
}

TEST_F(PrintingConfigTest, WorkListDefinitionsAreIndependentOfTheirCount) {
  TRef<IWorkLists> lists = Config()->WorkLists();
  TFakeStorage& global = StoreNamed("global");
  EXPECT_EQ(lists->GetColumns(0), "\"Lab No.\",\"Patient Name\"");
  EXPECT_EQ(lists->GetCaptions(0), "");
  lists->SetCount(3);
  EXPECT_FALSE(global.SectionExists("WORKLISTS0"));
  lists->SetColumns(1, "\"Lab No.\"");
  lists->SetCaptions(1, "Lab");
  EXPECT_EQ(global.ReadString("WORKLISTS1", "Columns", ""), "\"Lab No.\"");
  EXPECT_EQ(lists->GetCaptions(1), "Lab");
  lists->SetCount(0);
  EXPECT_TRUE(global.SectionExists("WORKLISTS1"));
}

TEST_F(PrintingConfigTest, PrintingMapIsReplacedWhole) {
  TRef<IServerPrinting> printing = Config()->ServerPrinting();
  TFakeStorage& global = StoreNamed("global");
  global.Set("SERVER_PRINTING", "old", "queue0");
  TStringList map;
  map.Add("Ward 1=\\\\printsrv\\ward1");
  map.Add("Lab=lab=2");
  printing->UpdateServerPrintingMap(&map);
  EXPECT_FALSE(global.ValueExists("SERVER_PRINTING", "old"));
  TStringList read;
  printing->ServerPrintingMap(read);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read[0], "Ward 1=\\\\printsrv\\ward1");
  EXPECT_EQ(read[1], "Lab=lab=2");

  const TStringList empty;
  printing->UpdateServerPrintingMap(&empty);
  EXPECT_FALSE(global.SectionExists("SERVER_PRINTING"));
}

TEST_F(PrintingConfigTest, ARefusedMapChangesNothing) {
  TRef<IServerPrinting> printing = Config()->ServerPrinting();
  TFakeStorage& global = StoreNamed("global");
  global.Set("SERVER_PRINTING", "kept", "queue");
  const auto before = global.Values();
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { printing->UpdateServerPrintingMap(nullptr); },
      "Passed nil list to TServerPrinting.UpdateServerPrintingMap (");
  const char* const refused[] = {"no separator", "=no name", "ok=line\nbreak"};
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    TStringList map;
    map.Add("first=fine");
    map.Add(line);
    ExpectRaises<EHL7ValidationError>([&] { printing->UpdateServerPrintingMap(&map); },
                                      "Validation error");
    EXPECT_EQ(global.Values(), before);
  }
}

}  // namespace
}  // namespace halyard
