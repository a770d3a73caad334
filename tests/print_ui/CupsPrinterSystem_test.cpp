/*
 * Runs the CUPS printer system against a private cupsd with two queues: Office, which has a PPD,
 * and Plain, a raw queue. Settings are applied to a queue, saved, and restored through a newly
 * created printer system, so that nothing can survive merely in memory. One test prints a real job
 * through a backend that leaves both the output and the job's options on disk. A last test needs
 * no server and checks how a QPrinter's state is read back as device settings.
 */
#include "print_ui/CupsPrinterSystem.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPrinter>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "images/PDFReadBack.h"
#include "print/PrintExceptions.h"
#include "print/PrintTestSupport.h"
#include "print/ebPrinterManager.h"
#include "print_ui/PrintCupsTestSupport.h"
#include "print_ui/ReportPrintTestSupport.h"
#include "support/Cupsd.h"
#include "support/LinesLog.h"

namespace halyard::testing {
namespace {

constexpr const char* kCupsTestGenericPPD =
    "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Each test starts its own server and queues, so defaults or jobs left by one test cannot
// influence another.
class CupsPrinterSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, but TearDown still runs, so TearDown touches neither Cupsd nor
    // System.
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
    const std::string backend = WriteOptionsFileBackend(Folder.Path());
    Cupsd = std::make_unique<TCupsd>(
        std::vector<std::pair<std::string, std::string>>{{"optfile", backend}});
    std::string output;
    // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
    // while before -p it would ask for encryption.
    ASSERT_EQ(Cupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Office", "-E", "-v",
                              "optfile:" + Output("office.pdf"), "-P", kCupsTestGenericPPD},
                             output),
              0)
        << output;
    // A raw queue has no PPD, so it offers fewer choices than Office, and the tests use it to see
    // what happens to settings a queue cannot take.
    ASSERT_EQ(Cupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Plain", "-E", "-v",
                              "optfile:" + Output("plain.pdf"), "-m", "raw"},
                             output),
              0)
        << output;
    ::setenv("CUPS_SERVER", Cupsd->Socket().c_str(), 1);
    // cupsSetServer affects only the calling thread, while the environment variable also covers
    // other threads and child processes. Both come before the printer system is created, so that
    // it meets these queues and not the machine's own.
    cupsSetServer(Cupsd->Socket().c_str());
    System = MakeRef<TCupsPrinterSystem>();
    SetPrinterSystem(System);
  }
  void TearDown() override {
    SetPrinterSystem(nullptr);
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
  }
  std::string Output(const std::string& name) const {
    return Cupsd ? Cupsd->File("spool/tmp/" + name) : "";
  }
  // The assertion returns only from this helper; after a failed choice the test itself goes on.
  void Choose(const std::string& name) {
    System->SetPrinterIndex(InstalledPrinterIndex(*System, name));
    ASSERT_EQ(System->CurrentPrinter(), name);
  }

  TPrintScratchFolder Folder;
  TPrintFrameworkScope Scope{Folder.Path()};
  std::unique_ptr<TCupsd> Cupsd;
  TRef<TCupsPrinterSystem> System;
};

TEST_F(CupsPrinterSystemTest, PrintSetRoundTripOnAQueue) {
  const std::vector<std::string> names = System->PrinterNames();
  ASSERT_NE(std::find(names.begin(), names.end(), "Office"), names.end());
  ASSERT_NE(std::find(names.begin(), names.end(), "Plain"), names.end());
  Choose("Office");
  TPrinterDeviceSettings wanted = System->CurrentSettings();
  wanted.Orientation = 2;
  wanted.PaperSize = 11;  // A5
  wanted.Copies = 2;
  wanted.Duplex = 2;
  wanted.Color = 1;
  wanted.DriverExtra = SerialiseCupsOptions({{"job-priority", "60"}});
  System->ApplySettings(wanted);
  TebJclPrintSet().SaveToFramework("PRINTER_SETTINGS/Office A5");
  EXPECT_EQ(Scope.Settings->ReadString("PRINTER_SETTINGS/Office A5", "DriverName", ""), "CUPS");
  // The serialised option is stored as two hex digits per byte, so these 32 digits hold 16 bytes.
  EXPECT_EQ(Scope.Settings->ReadString("PRINTER_SETTINGS/Office A5", "DriverExtraData", ""),
            "6A6F622D7072696F726974793D36300A");

  System = MakeRef<TCupsPrinterSystem>();  // a new session: the queues' own defaults
  SetPrinterSystem(System);
  // Plain is chosen on purpose, so that reading the saved set has to switch to Office by the
  // stored printer name.
  Choose("Plain");
  TebJclPrintSet().ReadFromFramework("PRINTER_SETTINGS/Office A5");
  EXPECT_EQ(System->CurrentPrinter(), "Office");
  const TPrinterDeviceSettings restored = System->CurrentSettings();
  EXPECT_EQ(restored.Orientation, 2);
  EXPECT_EQ(restored.PaperSize, 11);
  EXPECT_EQ(restored.Copies, 2);
  EXPECT_EQ(restored.Duplex, 2);
  EXPECT_EQ(restored.Color, 1);
  EXPECT_EQ(restored.DriverExtra, wanted.DriverExtra);
}

TEST_F(CupsPrinterSystemTest, WindowsBytesAndOptionsTheQueueLacksLeaveTheRestApplied) {
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "PrinterName", "Office");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "PaperSize", "8");  // A3: the queue has none
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "Copies", "3");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "Orientation", "2");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "DriverName", "HP LaserJet 4");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "DriverVersion", "1025");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "DriverExtraSize", "4");
  Scope.Settings->Set("PRINTER_SETTINGS/Old", "DriverExtraData", "DEADBEEF");
  Choose("Office");
  // Taken before the set is read, because an unsupported paper size must leave the queue's present
  // one in place and not reset it.
  const int paperBefore = System->CurrentSettings().PaperSize;
  TebJclPrintSet().ReadFromFramework("PRINTER_SETTINGS/Old");
  const TPrinterDeviceSettings applied = System->CurrentSettings();
  EXPECT_EQ(applied.Copies, 3);
  EXPECT_EQ(applied.Orientation, 2);
  EXPECT_EQ(applied.PaperSize, paperBefore);
  // The stored driver name belongs to another driver, so its bytes are dropped, while copies and
  // orientation still apply.
  EXPECT_TRUE(applied.DriverExtra.empty());
}

TEST_F(CupsPrinterSystemTest, AJobPrintedWithASetupCarriesItsOptionsAndPageSize) {
  Choose("Plain");
  TPrinterDeviceSettings wanted = System->CurrentSettings();
  wanted.Orientation = 2;
  wanted.Copies = 2;
  wanted.Duplex = 3;
  System->ApplySettings(wanted);
  {
    // The manager lives only in this block; the set-up reaches the later one through the stored
    // settings alone.
    TRef<TPrinterManager> manager = MakeRef<TPrinterManager>();
    auto setup = std::make_unique<TPrintSetup>();
    setup->DisplayName = "Landscape plain";
    manager->AddPrintSetup(std::move(setup));
  }
  System = MakeRef<TCupsPrinterSystem>();
  SetPrinterSystem(System);
  MakeRef<TPrinterManager>()->ApplyPrinterSetup("Landscape plain");
  const std::string pdf = Folder.Path() + "two.pdf";
  PrintTestWrite(pdf, HandMadePDF("Job", 2));
  EXPECT_GT(System->PrintFile(pdf, "two pages"), 0);
  // PrintFile returns a job number once the job is queued, not when it is finished, so the output
  // files may be read only after this wait.
  ASSERT_TRUE(Cupsd->WaitForJobsDone(std::chrono::seconds(30))) << Cupsd->ErrorLog();
  // The backend writes the job's options beside the printed file, under the same name with
  // ".options" added.
  const std::string options = PrintTestRead(Output("plain.pdf.options"));
  // The raw queue offers no duplex: that one setting was dropped, the rest arrive.
  for (const char* option :
       {"orientation-requested=4", "media=iso_a4_210x297mm", "sides=one-sided"})
    EXPECT_NE(options.find(option), std::string::npos) << options;
  EXPECT_NE(PDFInfoField(Output("plain.pdf"), "Pages").find("2"), std::string::npos);
  // A4 is 210 x 297 mm; at 72 points to 25.4 mm that is about 595 x 842 points.
  EXPECT_NE(PDFInfoField(Output("plain.pdf"), "Page size").find("595 x 842"), std::string::npos);
  EXPECT_THROW(MakeRef<TPrinterManager>()->ApplyPrinterSetup("No such queue"), EQDPrinterException);
}

// What a print or page set-up dialog leaves on its QPrinter comes back as device settings, and
// settings put on a QPrinter come back unchanged.
TEST(CupsQPrinterSettings, DialogChoicesReadBack) {
  // The values follow the stored device settings: orientation 2 is landscape, colour 1 is
  // greyscale, and duplex 2 and 3 are long and short side. The mapping to Qt's own enumerations is
  // written out below, independently of the code under test.
  const struct {
    int PaperSize, Orientation, Copies, Color, Duplex;
  } cases[] = {{9, 1, 1, 2, 1}, {1, 2, 3, 1, 2}, {8, 1, 2, 2, 3}, {11, 2, 1, 1, 1}};
  // Qt needs an application object before a QPrinter is created.
  ReportPrintApplication();
  for (const auto& c : cases) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Holds only the expected values and is never applied to the printer, so a match has to come
    // from reading the QPrinter.
    TPrinterDeviceSettings wanted;
    wanted.PaperSize = c.PaperSize;
    wanted.Orientation = c.Orientation;
    wanted.Copies = c.Copies;
    wanted.Color = c.Color;
    wanted.Duplex = c.Duplex;
    TPrinterDeviceSettings read;
    // No row asks for 9 copies, so a reader that left the field untouched would be noticed.
    read.Copies = 9;
    // The dialog's side: the QPrinter as a dialog would leave it.
    printer.setPageSize(QPageSize(c.PaperSize == 9   ? QPageSize::A4
                                  : c.PaperSize == 1 ? QPageSize::Letter
                                  : c.PaperSize == 8 ? QPageSize::A3
                                                     : QPageSize::A5));
    printer.setPageOrientation(c.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(c.Copies);
    printer.setColorMode(c.Color == 1 ? QPrinter::GrayScale : QPrinter::Color);
    printer.setDuplex(c.Duplex == 2   ? QPrinter::DuplexLongSide
                      : c.Duplex == 3 ? QPrinter::DuplexShortSide
                                      : QPrinter::DuplexNone);
    ReadQPrinterSettings(printer, read);
    EXPECT_EQ(read.PaperSize, wanted.PaperSize);
    EXPECT_EQ(read.Orientation, wanted.Orientation);
    EXPECT_EQ(read.Copies, wanted.Copies);
    EXPECT_EQ(read.Color, wanted.Color);
    // A PDF printer has no duplex; where the printer keeps it, it is read back.
    if (printer.duplex() != QPrinter::DuplexNone) {
      EXPECT_EQ(read.Duplex, wanted.Duplex);
    }
  }
}

}  // namespace
}  // namespace halyard::testing
