/*
 * Tests stored printer and report set-ups against a fake printer system and an in-memory settings
 * store. Most tests write settings first and then create a manager, because the manager reads its
 * set-ups when it is constructed. Applying a set-up selects a printer and changes its device
 * settings, which the tests read straight from the fake. Report set-ups are followed further, to
 * the producer that loads templates and prints. The printer system, the paper query and the
 * producer factory are process-wide, so each is cleared again after use.
 */
#include "print/ebPrinterManager.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/StringList.h"
#include "print/PrintExceptions.h"
#include "print/PrintTestSupport.h"

namespace halyard::testing {
namespace {

class PrinterManagerTest : public ::testing::Test {
 protected:
  // The order of these calls fixes the indexes used throughout the tests: Office is 0 and Labels
  // is 1.
  PrinterManagerTest() {
    Printers->AddPrinter("Office");
    Printers->AddPrinter("Labels", "Zebra");
    SetPrinterSystem(Printers);
  }
  // The globals are cleared here, before the members go, so that no later test meets this
  // fixture's printers or a query that refers to a finished test's locals.
  ~PrinterManagerTest() override {
    SetPrinterSystem(nullptr);
    SetProviderPaperQuery(nullptr);
  }
  TFakeStorage& Settings() { return *Scope.Settings; }
  // A stored set-up `name` on `printer` with the given orientation.
  void StoreSetup(const std::string& name, const std::string& printer, int orientation = 2) {
    // A set-up needs both parts: an entry in the list section that names it, and a section of its
    // own that holds the values.
    Settings().Set(kPrinterSetupsSection, name, printer);
    Settings().Set(kPrinterSettingsPrefix + name, "PrinterName", printer);
    Settings().Set(kPrinterSettingsPrefix + name, "Orientation", std::to_string(orientation));
  }

  TPrintScratchFolder Folder;
  TPrintFrameworkScope Scope{Folder.Path()};
  TRef<TFakePrinterSystem> Printers = MakeRef<TFakePrinterSystem>();
};

TEST_F(PrinterManagerTest, LoadsListedSetupsWithSettingsAndReportsByTheirExactPrefix) {
  StoreSetup("Letters", "Office");
  Settings().Set(kPrinterSetupsSection, "  ", "Office");    // blank name: skipped
  Settings().Set(kPrinterSetupsSection, "Gone", "Office");  // no settings section: dropped
  StoreSetup(" Spaced", "Labels");
  Settings().Set("REPORT_SETUP\\Results", "BODY_FONT_SIZE", "11");
  Settings().Set("report_setup\\Lower", "BODY_FONT_SIZE", "9");  // not a report set-up
  Settings().Set("REPORT_SETUP\\Plain", "FILE_PREFIX", "Path2");
  TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
  // The leading space in " Spaced" is part of the name and is kept; only a name that is entirely
  // blank is skipped.
  EXPECT_EQ(manager->PrinterSetupList(), (std::vector<std::string>{"Letters", " Spaced"}));
  // The prefix is compared with its case, so "report_setup\Lower" does not appear, even though
  // look-ups by set-up name ignore case.
  EXPECT_EQ(manager->ReportSetupList(), (std::vector<std::string>{"Results", "Plain"}));
  const TReportSetup& results = manager->GetReportSetups(0);
  EXPECT_EQ(results.BodyFontSize, 11);
  // This value, the margin and the "Path1" prefix are not stored for Results, so they show the
  // defaults filled in on loading. A set-up made by AddReportSetup differs: its BodyFontSize
  // starts at 0.
  EXPECT_TRUE(results.AcceptPushedFiles);
  EXPECT_DOUBLE_EQ(results.MarginTopCustom, 11.5);
  EXPECT_EQ(results.ReportFilePrefix, "Path1");
  EXPECT_EQ(manager->GetReportSetups(1).ReportFilePrefix, "Path2");
  EXPECT_EQ(manager->PrinterSetupIndex("letters"), 0);
  EXPECT_EQ(manager->ReportSetupIndex("none"), -1);
  EXPECT_EQ(manager->GetDefaultReport(), "Results");
}

TEST_F(PrinterManagerTest, ApplyPrinterSetupByNameSelectsAndConfiguresOrRaises) {
  StoreSetup("Letters", "Labels", 2);
  StoreSetup("Lost", "Removed printer");
  TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
  manager->ApplyPrinterSetup("LETTERS");
  EXPECT_EQ(Printers->Current, 1);
  EXPECT_EQ(Printers->Printers[1].Orientation, 2);
  // Office keeps its orientation of 1, which shows that the settings went only to the printer the
  // set-up names.
  EXPECT_EQ(Printers->Printers[0].Orientation, 1);

  manager->ApplyPrinterSetup("Office");  // an installed printer without a set-up of its name
  EXPECT_EQ(Printers->Current, 0);
  // Remembered so that the checks after the loop can tell that neither failing call applied
  // settings before it raised.
  const int applied = Printers->ApplyCount;

  struct Case {
    std::string Name, Message;
    bool SetupFailed;
  };
  // "Lost" is a stored set-up whose printer is not installed, while "Nowhere" matches neither a
  // set-up nor a printer. Callers can tell the two apart by exception type as well as by message.
  const Case cases[] = {{"Lost", "Printer setup Failed- \"Lost\"", true},
                        {"Nowhere", "Invalid Printer setup - \"Nowhere\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      manager->ApplyPrinterSetup(c.Name);
      ADD_FAILURE() << "no exception";
    } catch (const EQDPrinterSetupFailed& e) {
      EXPECT_TRUE(c.SetupFailed);
      EXPECT_EQ(std::string(e.what()), c.Message);
    } catch (const EQDPrinterInvalidSetup& e) {
      EXPECT_FALSE(c.SetupFailed);
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  EXPECT_EQ(Printers->Current, 0);
  EXPECT_EQ(Printers->ApplyCount, applied);
  // Index 1 is "Lost". Its colour reads as 2 although none was stored and its printer is absent,
  // and asking for it must not touch any device.
  EXPECT_EQ(manager->GetPrinterSetups(1).Color(), 2);  // not installed: nothing applied
  EXPECT_EQ(Printers->ApplyCount, applied);
  try {
    manager->PrinterSetupByName("Nobody");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Printer Profile Nobody not found");
  }
}

TEST_F(PrinterManagerTest, SetupsRoundTripThroughTheStoredPrintSet) {
  // AddPrintSetup captures whichever printer is current at the time of the call, so the index is
  // set to 1 here and moved to 0 before the second set-up is added.
  Printers->Current = 1;
  Printers->Printers[1].Orientation = 2;
  Printers->Printers[1].Copies = 3;
  Printers->Printers[1].Duplex = 2;
  Printers->Printers[1].PaperSize = 11;
  Printers->Printers[1].DriverExtra = {0x00, 0xAB, 0x7F};
  {
    TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
    auto setup = std::make_unique<TPrintSetup>();
    // The name has to be set before the set-up is added, because the settings section is derived
    // from it and an unnamed set-up raises.
    setup->DisplayName = "Wide labels";
    manager->AddPrintSetup(std::move(setup));
    Printers->Current = 0;  // a printer without driver bytes
    auto plain = std::make_unique<TPrintSetup>();
    plain->DisplayName = "Plain";
    manager->AddPrintSetup(std::move(plain));
  }
  // The fallback "x" would come back if the key were missing, so this shows that the key is
  // written even when there are no driver bytes.
  EXPECT_EQ(Settings().ReadString("PRINTER_SETTINGS/Plain", "DriverExtraData", "x"), "");
  EXPECT_EQ(Settings().ReadString("PRINTER_SETTINGS/Plain", "DriverExtraSize", ""), "0");
  const std::string section = "PRINTER_SETTINGS/Wide labels";
  EXPECT_EQ(Settings().ReadString(kPrinterSetupsSection, "Wide labels", ""), "Labels");
  // Each byte becomes two hex digits with its leading zero kept, so the bytes 00, AB and 7F give
  // six digits while the size key counts 3 bytes.
  EXPECT_EQ(Settings().ReadString(section, "DriverExtraData", ""), "00AB7F");
  EXPECT_EQ(Settings().ReadString(section, "DriverExtraSize", ""), "3");
  TStringList keys;
  Settings().ReadSection(section, keys);
  // The stored section must hold the same keys as kPrintSetKeys in the same order, so a key added
  // to the saved form has to be added to that list too.
  ASSERT_EQ(keys.Count(), static_cast<int>(kPrintSetKeys.size()));
  for (int i = 0; i < keys.Count(); ++i)
    EXPECT_EQ(keys[i], kPrintSetKeys[static_cast<std::size_t>(i)]);

  // The device is wiped so that the values seen later can only come from storage. Driver name and
  // version are put back because stored driver bytes are accepted only when both match the
  // printer's.
  Printers->Printers[1] = {};
  Printers->Printers[1].PrinterName = "Labels";
  Printers->Printers[1].DriverName = "Zebra";
  Printers->Printers[1].DriverVersion = 3;
  // Starting from Office means that applying the set-up also has to select Labels.
  Printers->Current = 0;
  TRef<TPrinterManager> reloaded = MakeRef<TPrinterManager>();
  reloaded->ApplyPrinterSetup("Wide labels");
  // A reference, not a copy, so the checks below read the live device.
  const TPrinterDeviceSettings& restored = Printers->Printers[1];
  // Saved while Labels still holds the restored values. Copies and driver bytes are then changed
  // on the device, so reading the file back has to bring both of them back.
  TebJclPrintSet(Printers).SaveToIniFile(Folder.Path() + "printer.ini", "Saved");
  EXPECT_EQ(Printers->Current, 1);
  EXPECT_EQ(restored.Orientation, 2);
  EXPECT_EQ(restored.Copies, 3);
  EXPECT_EQ(restored.Duplex, 2);
  EXPECT_EQ(restored.PaperSize, 11);
  EXPECT_EQ(restored.DriverExtra, (std::vector<std::uint8_t>{0x00, 0xAB, 0x7F}));

  // The same stored form through an ini file of its own.
  Printers->Printers[1].Copies = 1;
  Printers->Printers[1].DriverExtra.clear();
  EXPECT_TRUE(TebJclPrintSet(Printers).ReadFromIniFile(Folder.Path() + "printer.ini", "Saved"));
  EXPECT_EQ(Printers->Printers[1].Copies, 3);
  EXPECT_EQ(Printers->Printers[1].DriverExtra, (std::vector<std::uint8_t>{0x00, 0xAB, 0x7F}));
}

TEST_F(PrinterManagerTest, DriverBytesOfAnotherDriverOrAWrongLengthAreIgnored) {
  struct Case {
    std::string Driver, Version, Size, Data;
  };
  // Each row spoils one part of a record that otherwise fits CUPS, version 3. In the "01ZZ" row
  // the size of 2 agrees with four digits, so only the hex check can refuse it; "010" has three
  // digits, which do not form whole bytes.
  const Case cases[] = {
      {"winspool", "3", "2", "0102"},  // another driver's
      {"CUPS", "4", "2", "0102"},      // another version's
      {"CUPS", "3", "5", "0102"},      // length does not match
      {"CUPS", "3", "2", "01ZZ"},      // not hex
      {"CUPS", "3", "1", "010"},       // odd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Driver + " " + c.Size + " " + c.Data);
    // A marker byte that must survive: had the stored data been taken, or the field merely
    // cleared, the comparison with {9} would fail.
    Printers->Printers[0].DriverExtra = {9};
    Printers->Printers[0].Copies = 1;
    StoreSetup("Old", "Office");
    Settings().Set("PRINTER_SETTINGS/Old", "Copies", "4");
    Settings().Set("PRINTER_SETTINGS/Old", "DriverName", c.Driver);
    Settings().Set("PRINTER_SETTINGS/Old", "DriverVersion", c.Version);
    Settings().Set("PRINTER_SETTINGS/Old", "DriverExtraSize", c.Size);
    Settings().Set("PRINTER_SETTINGS/Old", "DriverExtraData", c.Data);
    TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
    manager->ApplyPrinterSetup("Old");
    EXPECT_EQ(Printers->Printers[0].DriverExtra, std::vector<std::uint8_t>{9});
    EXPECT_EQ(Printers->Printers[0].Copies, 4);  // the rest still applies
  }
}

TEST_F(PrinterManagerTest, ReportSetupsDefaultReportAndDeletion) {
  TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
  EXPECT_EQ(manager->GetDefaultReport(), "");
  TReportSetup& added = manager->AddReportSetup("Results");
  EXPECT_EQ(added.BodyFontSize, 0);  // new set-ups start empty
  added.BodyFontSize = 12;
  const int updates = Settings().UpdateCount;
  // Adding a name that exists, whatever its case, returns the same object and saves it as it now
  // stands. That is how the 12 assigned above reaches the settings, and the update count rises by
  // exactly one.
  TReportSetup& again = manager->AddReportSetup("RESULTS");
  EXPECT_EQ(&again, &added);
  EXPECT_EQ(manager->ReportSetupCount(), 1);
  EXPECT_EQ(Settings().UpdateCount, updates + 1);
  EXPECT_EQ(Settings().ReadString("REPORT_SETUP\\Results", "BODY_FONT_SIZE", ""), "12");
  manager->SetDefaultReport("Other");
  // The default need not name an existing report set-up; "Other" was never added and is still
  // returned.
  EXPECT_EQ(manager->GetDefaultReport(), "Other");
  manager->DeleteReportSetup(0);
  EXPECT_FALSE(Settings().SectionExists("REPORT_SETUP\\Results"));
  EXPECT_EQ(manager->ReportSetupCount(), 0);

  StoreSetup("Letters", "Office");
  TRef<TPrinterManager> withSetup = MakeRef<TPrinterManager>();
  // Deletion has to clear both the set-up's own section and its entry in the list, as the next two
  // checks show.
  withSetup->DeletePrintSetup(0);
  EXPECT_FALSE(Settings().SectionExists("PRINTER_SETTINGS/Letters"));
  EXPECT_EQ(Settings().ReadString(kPrinterSetupsSection, "Letters", "none"), "none");
  EXPECT_THROW(withSetup->GetPrinterSetups(0), Exception);
  TPrintSetup unnamed;
  try {
    (void)unnamed.Section();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Printer setup is not named");
  }
  // Reading the current printer into an unnamed set-up fails with an assertion, not with the
  // ordinary exception that Section raises.
  EXPECT_THROW(unnamed.ReadCurrentPrinterSetup(), EAssertionFailed);
}

TEST_F(PrinterManagerTest, ProviderPaperFromTheServer) {
  TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
  // The marks are counted per provider, ignoring case: two calls with true give 2, the first false
  // leaves 1 and the provider is still custom, and the second false brings it to 0.
  manager->SetCustomPaperSize("p1", true);
  manager->SetCustomPaperSize("P1", true);
  manager->SetCustomPaperSize("p1", false);
  EXPECT_TRUE(manager->GetCustomPaperSize("P1"));
  manager->SetCustomPaperSize("p1", false);
  EXPECT_FALSE(manager->GetCustomPaperSize("p1"));

  std::vector<std::string> asked;
  SetProviderPaperQuery([&](const TStringList& ids) {
    for (int i = 0; i < ids.Count(); ++i) asked.push_back(ids[i]);
    // Only an empty answer or exactly "A4" means standard paper. The comparison keeps case, so
    // "a4" for a1 counts as custom, just as "Letterhead" does for d4.
    return std::vector<std::pair<std::string, std::string>>{
        {"a1", "a4"}, {"b2", ""}, {"c3", "A4"}, {"d4", "Letterhead"}};
  });
  // b2 starts out marked, so the empty answer must be seen to clear an earlier mark and not merely
  // to leave one unset.
  manager->SetCustomPaperSize("b2", true);
  manager->SetupPrintPropertiesForProviderList({"a1", "b2", "c3", "d4"});
  EXPECT_EQ(asked, (std::vector<std::string>{"a1", "b2", "c3", "d4"}));
  EXPECT_TRUE(manager->GetCustomPaperSize("A1"));
  EXPECT_FALSE(manager->GetCustomPaperSize("b2"));
  EXPECT_FALSE(manager->GetCustomPaperSize("c3"));
  EXPECT_TRUE(manager->GetCustomPaperSize("d4"));

  SetProviderPaperQuery([](const TStringList&) -> std::vector<std::pair<std::string, std::string>> {
    throw Exception("server down");
  });
  // The query's exception must not reach the caller. d4 keeps the mark from the earlier answer,
  // and the failure is reported as a status text.
  manager->SetupPrintPropertiesForProviderList({"d4"});
  EXPECT_TRUE(manager->GetCustomPaperSize("d4"));
  const std::vector<std::string> texts = Scope.Status->Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(
      texts.back().find("Failed to retrieve provider print preferences, default to standard A4"),
      std::string::npos);
}

TEST_F(PrinterManagerTest, SessionDefaultPrinterAndOptions) {
  TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
  Printers->Current = 1;
  manager->ResetCurrentPrinterToSessionDefault();
  // Until a printer has been selected in the session, the reset goes to -1 and not to the first
  // printer.
  EXPECT_EQ(Printers->Current, -1);
  manager->SetLastSelectedPrinter(1);
  Printers->Current = 0;
  manager->ResetCurrentPrinterToSessionDefault();
  EXPECT_EQ(Printers->Current, 1);
  TStringList options;
  manager->AddPrintingOptions(options);
  ASSERT_EQ(options.Count(), 4);
  EXPECT_EQ(options[2], "Report setups");
  // The object slot carries the option's number cast to a pointer, so it must never be
  // dereferenced or deleted.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(options.Objects(3)), 3);
}

// A producer that records which template load each print asked for.
class TPrinterManagerRecordingProducer : public IReportProducer {
 public:
  explicit TPrinterManagerRecordingProducer(std::vector<std::string>& calls) : FCalls(calls) {}
  void AcceptPushedFiles() override { FCalls.push_back("pushed"); }
  void LoadTemplatesFromFiles() override { FCalls.push_back("files"); }
  void LoadTemplatesFromVirtualFiles() override { FCalls.push_back("virtual"); }
  void SaveTemplatesToFiles() override { FCalls.push_back("save"); }
  void DeleteLocalTemplateFiles() override { FCalls.push_back("delete"); }
  void SetORX(const TRef<IMESSAGE_ORX>&) override {}
  void SetIsREF(bool) override {}
  void SetCurrentXCN(const TRef<IHL7XCN>&) override {}
  void SetXCNList(const TRef<IHL7XCNList>&) override {}
  void PrintReport(TReportSetup&, QWidget*, bool printAll) override {
    FCalls.push_back(printAll ? "print all" : "print");
  }
  void PrintForSelectedXCN(TReportSetup&, QWidget*, bool, bool) override {}

 private:
  // Held by reference, so the list has to outlive each producer; it also gathers the calls of
  // successive producers in one sequence.
  std::vector<std::string>& FCalls;
};

TEST_F(PrinterManagerTest, ReportSetupsLoadTheirTemplatesAsSetAndKeepTheirProducer) {
  std::vector<std::string> calls;
  int made = 0;
  // The factory captures calls and made by reference, which is why it is cleared before the test
  // ends. Counting in it shows when a set-up replaces its producer.
  SetReportProducerFactory([&] {
    ++made;
    return std::make_unique<TPrinterManagerRecordingProducer>(calls);
  });
  TReportSetup setup("Letters");
  // Pushed files win when both flags are set, files on disk come next, and virtual files are used
  // when neither flag is set.
  const struct {
    bool Pushed;
    bool Files;
    const char* Load;
  } cases[] = {{true, true, "pushed"}, {false, true, "files"}, {false, false, "virtual"}};
  for (const auto& c : cases) {
    calls.clear();
    setup.AcceptPushedFiles = c.Pushed;
    setup.LoadFromFiles = c.Files;
    setup.PrintORX(nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{c.Load, "print all"}));
  }
  // Three prints shared one producer, because assigning the fields directly does not discard it;
  // SetLoadFromFiles does so when the value changes.
  EXPECT_EQ(made, 1);
  setup.SetLoadFromFiles(false);  // unchanged: the producer stays
  // The comma makes ReportProducer() run first, so a producer created by that call is already
  // counted when made is read.
  EXPECT_EQ((setup.ReportProducer(), made), 1);
  setup.SetLoadFromFiles(true);
  EXPECT_EQ((setup.ReportProducer(), made), 2);
  setup.SaveTemplatesToDisk();  // a fresh producer writes the built-in templates
  EXPECT_EQ(made, 3);
  EXPECT_EQ(calls.back(), "save");
  SetReportProducerFactory(nullptr);
  // A fresh set-up is needed here, since one that already holds a producer might not ask the
  // factory again.
  TReportSetup without("Other");
  EXPECT_THROW(without.DeleteLocalTemplates(), EQDPrinterException);
}

}  // namespace
}  // namespace halyard::testing
