// The letter-style report print: one copy per provider, each page naming its provider, pages
// counted at the scale they print at, templates from files, pushed files and built-in texts,
// the paper per provider, and the per-provider output on send.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <QImage>

#include "config/PrintingConfig.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "images/HL7ImageBuilderIntf.h"
#include "print/PrintExceptions.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/ReportPrintTestSupport.h"
#include "print_ui/ebProviderPrint.h"
#include "support/Cupsd.h"

namespace halyard::testing {
namespace {

TEST_F(ReportPrintTest, EveryCopiesToProviderWithAnIDGetsACopyNamingThemOnEveryPage) {
  TReportSetup& setup = LettersSetup();
  setup.PrintORX(Result(ReportPrintResult(120)), nullptr);
  ASSERT_EQ(Copies.size(), 3u);  // the ordering provider, A1 and B2; the entry without ID none
  const char* forWhom[] = {"(2540617F)", "(A1)", "(B2)"};
  for (std::size_t copy = 0; copy < Copies.size(); ++copy) {
    ASSERT_GE(Copies[copy].Pages.size(), 2u) << copy;
    const std::string pages = std::to_string(Copies[copy].Pages.size());
    for (std::size_t page = 0; page < Copies[copy].Pages.size(); ++page) {
      const std::string& text = Copies[copy].Pages[page];
      EXPECT_NE(text.find(forWhom[copy]), std::string::npos) << copy << "/" << page << text;
      EXPECT_NE(text.find("Page " + std::to_string(page + 1) + " of " + pages), std::string::npos)
          << text;
    }
    EXPECT_EQ(PDFInfoField(Copies[copy].PDF, "Pages"), pages);
  }
  // The header's copies-to line leaves out the ordering provider's own entry.
  const std::string& first = Copies[0].Pages[0];
  const std::size_t copiesTo = first.find("Copies to: Dr A ALPHA, N NOID, Dr B BRAVO");
  ASSERT_NE(copiesTo, std::string::npos) << first;
  // The search stops at the end of the copies-to line, because the ordering provider's name can
  // stand elsewhere on their own copy.
  EXPECT_EQ(first.substr(copiesTo, first.find('\n', copiesTo) - copiesTo).find("ORDERING"),
            std::string::npos);
}

TEST_F(ReportPrintTest, PrintedPagesAreExactlyThePagesLaidOutAtThePrintScale) {
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(200)));
  TReportSetup& setup = LettersSetup();
  print.PageLayout.PrintScale = 0.8;  // a preview left it bigger
  print.PrintForSelectedXCN(setup, nullptr, true, false);
  ASSERT_EQ(Copies.size(), 1u);
  // BuildPages lays the report out again with the settings the print left behind, so equal counts
  // show that the printed pages and this layout come from the same scale.
  const std::unique_ptr<TReportPages> pages = print.BuildPages();
  EXPECT_DOUBLE_EQ(pages->Layout().PrintScale, kProfessionalPrintScale);
  EXPECT_EQ(PDFInfoField(Copies[0].PDF, "Pages"), std::to_string(pages->PageCount()));
  EXPECT_EQ(Copies[0].Pages.size(), static_cast<std::size_t>(pages->PageCount()));
  // The last row must be on the last page, or rows were lost at the end of the report.
  EXPECT_NE(Copies[0].Pages.back().find("Analyte 200"), std::string::npos);
  EXPECT_EQ(Log->CallsWith(3, "TdmProfessionalPrint.PrintForSelectedXCN").size(), 1u);
}

TEST_F(ReportPrintTest, ProviderIdentifierWithPrintQueuePartsShowsItsProviderNumber) {
  TReportSetup& setup = LettersSetup();
  // The colon-separated identifier shows just its last part, so F:Q1:A4:123456AB prints as
  // (123456AB). Copy 0 belongs to the ordering provider, which puts this one at index 1.
  setup.PrintORX(Result(ReportPrintResult(3, "F:Q1:A4:123456AB^QUEUED^QUINN")), nullptr);
  ASSERT_EQ(Copies.size(), 2u);
  EXPECT_NE(Copies[1].Pages[0].find("(123456AB)"), std::string::npos) << Copies[1].Pages[0];
  EXPECT_EQ(Copies[1].Pages[0].find("F:Q1"), std::string::npos);
}

TEST_F(ReportPrintTest, CustomPaperOnlyWhenTheManagerSaysSoForTheProvider) {
  TReportSetup& setup = LettersSetup();
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(3)));
  print.SetCurrentXCN(print.ORX()->GetOBR()->GetOrdering_Provider(0));
  const struct {
    bool Custom;
    bool SetPaper;
    const char* Printer;
    double Top;
    TPaperSize Paper;
  } cases[] = {{false, true, "Office", 7.6, TPaperSize::ppA4},
               {true, true, "Custom", 11.5, TPaperSize::ppPathology},
               {true, false, "Office", 7.6, TPaperSize::ppA4}};
  for (const auto& c : cases) {
    // The ID is given in lower case while the message holds 2540617F; the second case passes only
    // if the lookup ignores case.
    PrinterManager()->SetCustomPaperSize("2540617f", c.Custom);
    // Starting from no printer makes sure the one found below was picked by this print and not
    // left by the previous case.
    Printers->Current = -1;
    // With SetPaper false the manager's answer has no effect: the third case has custom paper on
    // and still prints on Office with the 7.6 top margin of A4.
    print.PrintForSelectedXCN(setup, nullptr, c.SetPaper, false);
    EXPECT_EQ(Printers->Printers[Printers->Current].PrinterName, c.Printer);
    EXPECT_DOUBLE_EQ(print.PageLayout.MarginTop, c.Top);
    EXPECT_EQ(print.PaperSize(), c.Paper);
  }
  // A printer set-up that is not there leaves the current printer.
  setup.Printer_A4 = "Gone";
  PrinterManager()->SetCustomPaperSize("2540617F", false);
  // Office is index 0 and Custom index 1, so starting on Custom tells an untouched choice from a
  // fresh pick of the A4 printer.
  Printers->Current = 1;
  print.PrintForSelectedXCN(setup, nullptr, true, false);
  EXPECT_EQ(Printers->Current, 1);
}

TEST_F(ReportPrintTest, TemplatesComeFromFilesPushedFilesOrTheBuiltInTexts) {
  const std::string templates = TdmProfessionalPrint::TargetFolderForTemplates();
  const std::string pushed = TdmProfessionalPrint::TargetFolderForPushedFiles();
  EXPECT_EQ(templates, Folder.Path() + "CSS_TEMPLATES/");
  TdmProfessionalPrint print;
  print.PrintHeaderColour = true;  // the header as the template gives it
  print.SetORX(Result(ReportPrintResult(1)));
  print.LoadTemplatesFromFiles();  // no files: the built-in texts stay
  EXPECT_NE(print.GenerateHeader().find("Kestle Pathology Report"), std::string::npos);

  PrintTestWrite(templates + "Path1_Header.html", "old header");
  PrintTestWrite(templates + "Path1_Header.html.BAK", "older header");
  PrintTestWrite(pushed + "Path1_Header.html", "pushed header <#LabNo>");
  // Taking over a pushed file replaces the .BAK with the current template, moves the pushed file
  // into its place and reloads the templates, which is why GenerateHeader changes with no further
  // load.
  print.AcceptPushedFiles();
  EXPECT_EQ(PrintTestRead(templates + "Path1_Header.html"), "pushed header <#LabNo>");
  EXPECT_EQ(PrintTestRead(templates + "Path1_Header.html.BAK"), "old header");
  EXPECT_FALSE(PrintTestExists(pushed + "Path1_Header.html"));
  // The tag is filled from the message: LN=L55 in the OBR segment gives L55.
  EXPECT_EQ(print.GenerateHeader(), "pushed header L55");

  // A pushed file that cannot be taken over leaves the old template where it was.
  PrintTestWrite(pushed + "Path1_Footer.html", "new footer");
  PrintTestWrite(templates + "Path1_Footer.html", "kept footer");
  // A folder with a file in it cannot be overwritten by the backup, so the take-over fails at that
  // step and the old footer stays in use.
  std::filesystem::create_directory(templates + "Path1_Footer.html.BAK");
  PrintTestWrite(templates + "Path1_Footer.html.BAK/blocker", "x");
  print.AcceptPushedFiles();
  EXPECT_EQ(PrintTestRead(templates + "Path1_Footer.html"), "kept footer");
  EXPECT_EQ(print.GenerateFooter(), "kept footer");

  print.DeleteLocalTemplateFiles();
  EXPECT_FALSE(PrintTestExists(templates + "Path1_Header.html"));
  // With the local files gone, saving writes the built-in header, told from the pushed one by a
  // tag the pushed text did not have.
  LettersSetup().SaveTemplatesToDisk();
  EXPECT_NE(PrintTestRead(templates + "Path1_Header.html").find("<#TargetDoctorFullAddress>"),
            std::string::npos);
}

TEST_F(ReportPrintTest, HeaderBackgroundsPrintOnlyWhenTheSetupAsks) {
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(3)));
  TReportSetup& setup = LettersSetup();
  // Inside the patient block of the built-in header, left of its texts: the highlight colour
  // (#FFFACD for this laboratory) or white.
  const auto headerPixel = [&] {
    const std::unique_ptr<TReportPages> pages = print.BuildPages();
    // At the page's own width one pixel stands for one layout unit of 1/96 inch, which lets
    // centimetres be turned into pixels: 0.1 cm gives 3, plus 2 is x 5, and 6.2 cm gives y 234.
    const QImage page = pages->RenderPage(0, static_cast<int>(kReportPageWidth));
    return page.pixelColor(static_cast<int>(0.1 * 96 / 2.54) + 2,
                           static_cast<int>(6.2 * 96 / 2.54));
  };
  for (const bool colour : {false, true}) {
    setup.PrintBackgroundHeader = colour;
    print.PrintHeaderColour = setup.PrintBackgroundHeader;
    EXPECT_EQ(headerPixel(), colour ? QColor(0xFF, 0xFA, 0xCD) : QColor(Qt::white)) << colour;
  }
  setup.PrintBackgroundHeader = true;
  print.PrintForSelectedXCN(setup, nullptr, true, false);  // the set-up's choice is taken
  EXPECT_TRUE(print.PrintHeaderColour);
}

TEST_F(ReportPrintTest, TheSetupsBodyFontSizeSetsTheBodysSize) {
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(150)));
  TReportSetup& setup = LettersSetup();
  int pages[2] = {};
  const int sizes[2] = {8, 14};
  for (int i = 0; i < 2; ++i) {
    setup.BodyFontSize = sizes[i];
    // Printing hands the set-up's size to DefaultFontSize, and the next BuildPages lays out with
    // it. With 150 rows the step from 8 to 14 is large enough to add pages.
    print.PrintForSelectedXCN(setup, nullptr, true, false);
    EXPECT_EQ(print.DefaultFontSize, sizes[i]);
    pages[i] = print.BuildPages()->PageCount();
  }
  EXPECT_LT(pages[0], pages[1]);
}

TEST_F(ReportPrintTest, PagesForADocumentBuilderCarryTheirLinksPerPage) {
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(150)));
  TMetafilePrinterA4 printer;
  print.BuildMetafilePagedPrinter(printer, nullptr);
  ASSERT_GE(printer.PageCount(), 2);
  EXPECT_DOUBLE_EQ(print.PageLayout.MarginLeft, 0.1);
  EXPECT_TRUE(printer.Portrait());
  const THTMLPageSetup setup = printer.Pages()->Setup();
  for (int page = 0; page < printer.PageCount(); ++page) {
    const std::vector<THTMLPageLink> links = printer.Links(page);
    EXPECT_FALSE(links.empty()) << page;
    for (const THTMLPageLink& link : links) {
      EXPECT_EQ(link.Page, page);
      // Links sit in the body, so each box has to lie between header and footer in the page's own
      // coordinates; a box counted from the start of the document would fail on later pages.
      EXPECT_GE(link.Box.Top, setup.HeaderHeight);
      EXPECT_LE(link.Box.Top + link.Box.Height, setup.PageHeight - setup.FooterHeight);
    }
  }
  // The height follows from the width: 2480 times 297 / 210 is 3507.4, so rounding either way
  // stays within the tolerance of 1.
  const THTMLBitmap picture = printer.Pages()->RenderPage(0, 2480);
  EXPECT_EQ(picture.Width, 2480);
  EXPECT_NEAR(picture.Height, 3508, 1);  // A4 at 300 dots per inch
}

// Blue pixels in the result page's patient band (the body's first block).
int ReportPrintBandBluePixels(TReportPages& pages) {
  // Pixel rows 280 to 319 are read one by one but at every fourth column, 135 samples a row.
  // White, grey and black have equal red and blue and do not count; a pixel needs blue more than
  // 60 above red.
  const QImage page = pages.RenderPage(0, static_cast<int>(kReportPageWidth));
  int blue = 0;
  for (int y = 280; y < 320; ++y)
    for (int x = 60; x < 600; x += 4) {
      const QColor colour = page.pixelColor(x, y);
      if (colour.blue() > colour.red() + 60) ++blue;
    }
  return blue;
}

TEST_F(ReportPrintTest, BodyBackgroundsFollowThePrinterSetupsColourMode) {
  TReportSetup& setup = LettersSetup();
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(3)));
  const struct {
    const char* A4Setup;
    const char* Colour;
    bool Backgrounds;
    bool Black;
  } cases[] = {
      {"Plain", "2", true, false}, {"Plain", "1", false, true}, {"Gone", "2", false, false}};
  // Three outcomes are told apart: colour 2 keeps backgrounds, colour 1 drops them and prints
  // black, and a printer set-up that is not found does neither, even though Plain then says 2.
  for (const auto& c : cases) {
    setup.Printer_A4 = c.A4Setup;
    // The value changes between prints while the manager stays the same, so it has to be read at
    // print time; a copy kept from the first case would fail the second.
    Settings->Set("PRINTER_SETTINGS/Plain", "Color", c.Colour);
    print.PrintForSelectedXCN(setup, nullptr, true, false);
    EXPECT_EQ(print.PrintBodyBackgrounds, c.Backgrounds) << c.A4Setup << c.Colour;
    EXPECT_EQ(print.PrintMonochromeBlack, c.Black) << c.A4Setup << c.Colour;
    const std::unique_ptr<TReportPages> pages = print.BuildPages();
    EXPECT_EQ(ReportPrintBandBluePixels(*pages) > 0, c.Backgrounds) << c.A4Setup << c.Colour;
  }
}

TEST_F(ReportPrintTest, ATemplateEndingInsideATagPrintsNoCopyAndSaysWhy) {
  TdmProfessionalPrint print;
  print.SetORX(Result(ReportPrintResult(1)));
  // The tag has no closing bracket. The page texts are generated before the output is called, so
  // the error leaves no partial copy.
  print.Templates().SetTemplate(TReportTemplate::Footer, "Page <#PageNumber");
  EXPECT_THROW(print.PrintForSelectedXCN(LettersSetup(), nullptr, true, false), Exception);
  EXPECT_TRUE(Copies.empty());
}

TEST_F(ReportPrintTest, AReferralLinkThatCannotBeFetchedPrintsNoCopy) {
  TdmProfessionalPrint print;
  print.SetORX(Result(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
      "OBR|1||F11^LAB|REF_MESSAGE_LINK^Referral^L|||20260101||||||||"
      "|2540617F^ORDERING^OLIVE\r"
      "OBX|1|EI|REF^Referral||REF0009^GP||||||F\r"));
  print.IsREF = true;  // no server here: the referral cannot be fetched
  EXPECT_THROW(print.PrintForSelectedXCN(LettersSetup(), nullptr, true, false), std::exception);
  EXPECT_TRUE(Copies.empty());
  TdmProfessionalPrint withoutObservations;
  withoutObservations.SetORX(Result(ReportPrintResult(0)));
  withoutObservations.IsREF = true;
  try {
    // A referral link is looked for in an observation, and this message has none, so the body
    // stops with an assertion.
    withoutObservations.GenerateBody();
    // FAIL() returns from the test rather than throwing, so the catch below cannot swallow it.
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Assertion failure"), std::string::npos);
  }
}

TEST_F(ReportPrintTest, NothingToPrintWithoutAMessage) {
  TdmProfessionalPrint print;
  try {
    print.PrintForSelectedXCN(LettersSetup(), nullptr, true, false);
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Nothing to print"), std::string::npos);
  }
  EXPECT_THROW(print.SetCurrentXCN(nullptr), Exception);
}

// A provider list "A1", "B2", "C3".
TRef<IHL7XCNList> ReportPrintProviders() {
  return MakeRef<TDefaultXCNList>("A1^ALPHA^ALICE~B2^BRAVO^BOB~C3^CHARLIE^CAROL");
}

TEST_F(ReportPrintTest, ManualPrintTriesEveryProviderAndNamesThoseNotPrinted) {
  LettersSetup();
  // The fixture's output throws when Copies.size() + 1 equals FailCopy and then clears it: A1 is
  // kept, B2 fails, and C3 becomes Copies[1].
  FailCopy = 2;
  try {
    PrinterManager()->PrintORXManual(Result(ReportPrintResult(2)), nullptr, ReportPrintProviders(),
                                     false, false);
    FAIL() << "no error";
  } catch (const EQDPrinterException& error) {
    // Failures are collected and raised once after the last provider; the name is given first name
    // first, with the ID, from B2^BRAVO^BOB.
    EXPECT_STREQ(error.what(), "Report not printed for: Bob BRAVO (B2)");
  }
  ASSERT_EQ(Copies.size(), 2u);
  EXPECT_NE(Copies[0].Pages[0].find("(A1)"), std::string::npos);
  EXPECT_NE(Copies[1].Pages[0].find("(C3)"), std::string::npos);
}

TEST_F(ReportPrintTest, ManualPrintWithoutReportSetupsPrintsNothing) {
  EXPECT_FALSE(PrinterManager()->PrintORXManual(Result(ReportPrintResult(1)), nullptr,
                                                ReportPrintProviders(), true, false));
  EXPECT_TRUE(Copies.empty());
}

TEST_F(ReportPrintTest, ProviderOutputPrintsThroughEachProvidersReportSetup) {
  LettersSetup();
  const TRef<IProviderPrint> config = FrameworkConfig()->ProviderPrint();
  TebProviderPrint provider;
  provider.IDFromStr("A1");
  // An ID string keeps its slot once given, and the settings hang on the slot, so asking again
  // must not hand out a new one.
  const int slotA = provider.ID;
  provider.IDFromStr("A1");
  EXPECT_EQ(provider.ID, slotA);
  config->SetPrinterSetup(slotA, "Letters");
  provider.IDFromStr("B2");
  config->SetPrinterSetup(provider.ID, "letters");  // differs in case: no report set-up
  EXPECT_EQ(provider.SelectedReport(), nullptr);
  EXPECT_EQ(provider.SelectedPrinter(), "");
  provider.IDFromStr("C3");
  config->SetPrinterSetup(provider.ID, "Letters");
  // This is the name of the printer set-up, not of the queue Office behind it.
  EXPECT_EQ(provider.SelectedPrinter(), "Plain");

  // B2 is passed over without reaching the output, so failing the first copy hits A1 and C3
  // becomes Copies[0]. Being passed over is not a failure: the message names A1 alone.
  FailCopy = 1;
  try {
    provider.PrintORXManual(Result(ReportPrintResult(2)), nullptr, ReportPrintProviders());
    FAIL() << "no error";
  } catch (const EQDPrinterException& error) {
    EXPECT_STREQ(error.what(), "Report not printed for: Alice ALPHA (A1)");
  }
  ASSERT_EQ(Copies.size(), 1u);  // B2 has no report set-up; C3 is still printed
  EXPECT_NE(Copies[0].Pages[0].find("(C3)"), std::string::npos);
}

TEST_F(ReportPrintTest, ProviderOutputFlagsAndLists) {
  const TRef<IProviderPrint> config = FrameworkConfig()->ProviderPrint();
  TebProviderPrint provider;
  provider.IDFromStr("A1");
  const struct {
    bool Print, Labels, Fax;
    const char* Message;
  } cases[] = {{true, true, false, "Send will also produce a printout and a label"},
               {true, false, true, "Send will also produce a printout"},
               {false, true, false, "Send will also produce a label"},
               {false, false, true, ""}};
  // The flags belong to the provider in ID, here A1. Print and label make up the message, in that
  // order; fax adds nothing.
  for (const auto& c : cases) {
    provider.SetOutputPrint(c.Print);
    provider.SetOutputLabels(c.Labels);
    provider.SetOutputFax(c.Fax);
    EXPECT_EQ(provider.StateMessage(), c.Message);
  }
  // Only providers with a printout are copied, in the source's order.
  const TRef<IHL7XCNList> dest = MakeRef<TDefaultXCNList>();
  provider.IDFromStr("C3");
  provider.SetOutputPrint(true);
  provider.IDFromStr("B2");
  provider.SetOutputPrint(false);
  // A1 still has print off from the last case above, and B2 was just set so, which leaves C3
  // alone. The lookups also move ID, from B2 to the last one in the list.
  provider.CheckAndPlaceXCNListIntoXCNList(ReportPrintProviders(), dest);
  ASSERT_EQ(dest->GetCount(), 1);
  EXPECT_EQ(dest->GetItem(0)->GetIDNumber(), "C3");
  EXPECT_EQ(config->GetIDStr(provider.ID), "C3");  // the last provider looked up

  PrintTestWrite(TebProviderPrint::TargetFolderForTemplates() + "Plain.css", "");
  TStringList sheets;
  provider.StyleSheetItems = &sheets;
  provider.SetSelectedStyleSheet("PLAIN.CSS");
  EXPECT_EQ(provider.loadStyleSheetsList(), 0);
  provider.loadStyleSheetsList();
  EXPECT_EQ(sheets.Count(), 2);  // listed twice
}

}  // namespace
}  // namespace halyard::testing

namespace halyard::testing {
namespace {

// Each job's bytes to "<path>.<job id>" and its options to "<path>.<job id>.options".
constexpr const char* kReportJobsBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct reportjobs \"Unknown\" \"Report jobs\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#reportjobs:}.$1\"\n"
    "printf '%s\\n' \"$5\" > \"$out.options\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

// Runs the fixture against a private cupsd in place of the fake printers and the kept copies. The
// base constructor has set those up already, so SetUp swaps them out, and a backend script writes
// each job to a file that the tests read back.
class ReportPrintCupsTest : public ReportPrintTest {
 protected:
  void SetUp() override {
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
    const std::string backend = Folder.Path() + "reportjobs";
    PrintTestWrite(backend, kReportJobsBackend);
    ::chmod(backend.c_str(), 0755);
    ::chmod(Folder.Path().c_str(), 0755);
    Cupsd = std::make_unique<TCupsd>(
        std::vector<std::pair<std::string, std::string>>{{"reportjobs", backend}});
    std::string output;
    // The path in the device address is a prefix: the script adds the job number, so job 7 goes to
    // job.7 and copies do not overwrite each other.
    ASSERT_EQ(Cupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Reports", "-E", "-v",
                              "reportjobs:" + Cupsd->File("spool/tmp/job"), "-m", "raw"},
                             output),
              0)
        << output;
    cupsSetServer(Cupsd->Socket().c_str());
    SetPrinterSystem(MakeRef<TCupsPrinterSystem>());
    SetReportPrintOutput(nullptr);  // the current CUPS printer
    Settings->Set("PRINTER_SETUPS", "Plain", "Reports");
    Settings->Set("PRINTER_SETTINGS/Plain", "PrinterName", "Reports");
    Settings->Set("PRINTER_SETTINGS/Plain", "Copies", "1");
    Settings->Set("REPORT_SETUP\\Letters", "A4PRINTER", "Plain");
    // Drops the manager so that the next PrinterManager() is built from the settings written just
    // above.
    ReleasePrinterManager();
  }
  void TearDown() override {
    // gtest calls this even when SetUp skipped, so nothing here may rely on Cupsd being set.
    SetPrinterSystem(nullptr);
    cupsSetServer(nullptr);
  }
  // The jobs' files, in job order.
  std::vector<std::string> Jobs() const {
    // Sorting by number keeps job.9 before job.10, which sorting the names would reverse.
    std::vector<std::pair<int, std::string>> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(Cupsd->File("spool/tmp"))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job.", 0) != 0 || name.find(".options") != std::string::npos) continue;
      jobs.emplace_back(std::stoi(name.substr(4)), entry.path().string());
    }
    std::sort(jobs.begin(), jobs.end());
    std::vector<std::string> files;
    for (const auto& job : jobs) files.push_back(job.second);
    return files;
  }
  std::unique_ptr<TCupsd> Cupsd;
};

TEST_F(ReportPrintCupsTest, EachProvidersCopyArrivesAsAJobWithItsPages) {
  const TRef<IPrinterManager> manager = PrinterManager();
  TReportSetup& setup = manager->GetReportSetups(manager->ReportSetupIndex("Letters"));
  setup.PrintORX(Result(ReportPrintResult(120)), nullptr);
  ASSERT_TRUE(Cupsd->WaitForJobsDone(std::chrono::seconds(60))) << Cupsd->ErrorLog();
  const std::vector<std::string> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u) << Cupsd->ErrorLog();
  const char* forWhom[] = {"(2540617F)", "(A1)", "(B2)"};
  // Copies are sent one after another in provider order, so job number order matches forWhom.
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    const std::vector<std::string> pages = ReportPrintPageTexts(jobs[job]);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(PDFInfoField(jobs[job], "Pages"), std::to_string(pages.size()));
    // 210 mm is 595 points, the width of A4.
    EXPECT_NE(PDFInfoField(jobs[job], "Page size").find("595"), std::string::npos);
    for (const std::string& page : pages)
      EXPECT_NE(page.find(forWhom[job]), std::string::npos) << job;
    EXPECT_NE(PrintTestRead(jobs[job] + ".options").find("media=iso_a4"), std::string::npos)
        << PrintTestRead(jobs[job] + ".options");
  }
}

}  // namespace
}  // namespace halyard::testing
