// Prescribing on the demo's road, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension). A doctor prescribes from Report Details and prints the script
// to the practice's printer, a private cupsd whose one queue writes each job to a file; a user
// without prescribing opens the health record's medications and is refused the prescription
// writer, told why in the tool tip of "Prescribe". What the double received is read from its
// log, as a person reads practice-server.log; the printed script with pdftotext. Every wait is
// a bounded poll of the other process, the printer or the display; a picture of each step is
// demo-prescribe-*.png in the build folder.
#include <sys/stat.h>

#include <QProcess>

#include "support/Cupsd.h"
#include "support/ScopedEnv.h"
// Xlib's macros after every other header.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoPrescribeGui : public TDemoRoad {
 protected:
  // The practice's printer: a private cupsd with one queue, the default, whose backend writes
  // each job into a file of its own (`FScripts` followed by "-<job number>.pdf"); the program
  // finds it through CUPS_SERVER, which its environment takes from this process.
  void StartThePrinter() {
    FPrinting.Write("scriptfile",
                    "#!/bin/sh\n"
                    "[ $# -eq 0 ] && { echo 'direct scriptfile \"Unknown\" \"Script file\"'; "
                    "exit 0; }\n"
                    "out=\"${DEVICE_URI#scriptfile:}-$1.pdf\"\n"
                    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n");
    ::chmod(FPrinting.File("scriptfile").c_str(), 0755);
    ::chmod(FPrinting.Path().c_str(), 0755);
    FCupsd = std::make_unique<TCupsd>(
        std::vector<std::pair<std::string, std::string>>{{"scriptfile", FPrinting.File("scriptfile")}});
    FScripts = FCupsd->File("spool/tmp/script");
    std::string output;
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Surgery", "-E", "-v",
                               "scriptfile:" + FScripts, "-m", "raw"},
                              output),
              0)
        << output;
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-d", "Surgery"}, output), 0) << output;
    FCupsServer = std::make_unique<ScopedEnv>("CUPS_SERVER", FCupsd->Socket());
  }

  // A click at `x`, `y` inside `window` opens a window of the program titled `title`: once it
  // has the focus and has painted (then among FSeen), its picture `shot` (none when null). That
  // window, or 0.
  xcb_window_t ClickOpens(xcb_window_t window, int x, int y, const std::string& title,
                          const char* shot) {
    ClickIn(window, x, y);
    const xcb_window_t opened = WaitForNewWindow(FSeen);
    EXPECT_NE(opened, 0u) << title << "\n" << ReadWhole(LogPath());
    if (opened == 0) return 0;
    FSeen.push_back(opened);
    EXPECT_EQ(WindowTitle(opened), title);
    EXPECT_TRUE(PollUntil([&] { return Painted(opened); }, 5000)) << title;
    if (shot) {
      EXPECT_TRUE(ScreenSettles());
      EXPECT_TRUE(Shot(shot));
    }
    return opened;
  }

  QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

  ScopedFolder FPrinting{"demo-printing"};
  std::unique_ptr<TCupsd> FCupsd;
  std::unique_ptr<ScopedEnv> FCupsServer;
  std::string FScripts;
};

// Ben Carter logs in through the program's log-in window; the double's rights for him hold the
// drug database but not prescribing. The health record's "Medications" page opens, its
// "Prescribe" is refused: the mouse resting on it shows the reason in a tool tip, and a click
// opens no writer and asks the drug database nothing.
TEST_F(DemoPrescribeGui, AUserWithoutPrescribingIsRefusedTheWriterAndToldWhy) {
  WalkToTheHealthRecord("ben", 1, "demo-prescribe-b1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_TRUE(LogHolds("RIGHTS BEN"));
  // The "Medications" page, the current medications first; its first opening shows the drug
  // database's splash until the page is ready.
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  EXPECT_TRUE(Shot("demo-prescribe-b2-medications.png"));
  ExpectPrescribeRefused(before, "demo-prescribe-b3-prescribe-refused.png",
                         "demo-prescribe-b4-after-click.png");
}

// The text of a printed script as pdftotext reads it; empty when it cannot be read.
std::string PdfText(const std::string& path) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
  if (!reader.waitForFinished(20000) || reader.exitCode() != 0) return {};
  return reader.readAllStandardOutput().toStdString();
}

// Field `index` of the first segment `name` of the first message of `type` in the double's log.
std::string KeptField(const std::string& log, const std::string& type, const char* name,
                      std::size_t index) {
  for (const std::vector<std::string>& segment : KeptSegments(log, type))
    if (At(segment, 0) == name) return At(segment, index);
  return {};
}

// Alice Author prescribes as a person does from the main window: Report Details, the patient's
// home address put in through the surname's "Details", "EHR" (the log-in window, her rights
// from the practice's server), a current medication found in the drug database, "Prescribe":
// the writer's drug search, the pack chosen, the interaction with the current medication shown
// and acknowledged, the dose, frequency, indication and route typed and chosen, she the
// prescriber; the preview looked at, "Save and Print" through the print dialog to the
// practice's printer (a private cupsd queue). The double receives the patient's details
// (ADT^A28) and the order (ORM^O01), read field by field from its log; the printed script's
// text is read with pdftotext.
TEST_F(DemoPrescribeGui, ADoctorPrescribesFromReportDetailsAndTheScriptIsPrinted) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  StartThePrinter();
  if (HasFatalFailure()) return;
  // 1. Report Details from the "Utility" menu, as the provider Alice Author.
  OpenTheDoor({XK_r, XK_Return}, 0);
  if (HasFatalFailure()) return;
  const xcb_window_t details = WaitForNewWindow(FSeen);
  ASSERT_NE(details, 0u) << "Report Details\n" << ReadWhole(LogPath());
  FSeen.push_back(details);
  EXPECT_EQ(WindowTitle(details), "Report Details");
  EXPECT_TRUE(PollUntil([&] { return Painted(details); }, 5000));
  EXPECT_TRUE(Shot("demo-prescribe-a1-report-details.png"));
  // 2. A script needs the patient's address: the surname's "Details", the "Addresses" page,
  // "Insert"; the address typed as a person types it, its type chosen by its first letter.
  const xcb_window_t patient = ClickOpens(details, 294, 21, "Patient Details", nullptr);
  ASSERT_NE(patient, 0u);
  ClickIn(patient, 201, 24);
  const xcb_window_t address = ClickOpens(patient, 553, 372, "Edit Address", nullptr);
  ASSERT_NE(address, 0u);
  TKeyboard keys(FDisplay);
  {
    const QImage before = Screen();
    keys.Type("5 side road");
    keys.Key(XK_Tab);
    keys.Key(XK_Tab);
    keys.Type("newtown");
    keys.Key(XK_Tab);
    keys.Type("NSW");
    keys.Key(XK_Tab);
    keys.Type("2042");
    // The country stays Australia; the address type.
    keys.Key(XK_Tab);
    keys.Key(XK_Tab);
    keys.Type("h");
    EXPECT_TRUE(ScreenSettles(before));
    EXPECT_TRUE(Shot("demo-prescribe-a2-address.png"));
  }
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, address); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-prescribe-a3-patient-details.png"));
  // OK keeps the patient's details: the practice's server receives them.
  ClickIn(patient, 478, 420);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, patient); }, 10000));
  const std::string admit = "ADT^A28^ADT_A28";
  EXPECT_TRUE(PollUntil([&] { return !KeptSegments(ReadWhole(LogPath()), admit).empty(); },
                        10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-prescribe-a4-report-details-address.png"));
  // 3. "EHR": the program's own log-in window, then the EHR form.
  ClickIn(details, 607, 531);
  LogIn("alice", "demo-prescribe-a5-login.png");
  if (HasFatalFailure()) return;
  FForm = WaitForNewWindow(FSeen);
  ASSERT_NE(FForm, 0u) << "the EHR form\n" << ReadWhole(LogPath());
  FSeen.push_back(FForm);
  EXPECT_EQ(WindowTitle(FForm), "EHR Editor - CITIZEN, Jane");
  EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  // 4. The "Medications" page; "Add" a current medication, found in the drug database as it is
  // typed and chosen from the list of what was found, and its dose.
  const int formWindows = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(formWindows);
  ClickIn(FForm, 220, 86);
  {
    const int queries = LogLinesStarting("DRUGS ");
    keys.Type("alphaprin");
    EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS ") > queries; }, 10000))
        << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > formWindows; }, 10000)) << "the drugs found";
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == formWindows; }, 10000));
  }
  {
    const QImage before = Screen();
    keys.Key(XK_Tab);
    keys.Type("1 daily");
    EXPECT_TRUE(ScreenSettles(before));
    EXPECT_TRUE(Shot("demo-prescribe-a6-current-medication.png"));
  }
  // 5. "Prescribe": the writer, for the patient of the main window.
  const xcb_window_t writer =
      ClickOpens(FForm, 63, 86, "Prescription for [PATIENT: Jane Citizen] [DOB: 1/2/1960]",
                 "demo-prescribe-a7-writer.png");
  ASSERT_NE(writer, 0u);
  // 6. The drug search, its packs; the first pack clicked shows the interaction with the current
  // medication in a summary of its own, whose link says it was reviewed.
  ClickIn(writer, 418, 143);
  {
    const int queries = LogLinesStarting("DRUGS ");
    keys.Type("testoprofen");
    EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS ") > queries; }, 10000))
        << ReadWhole(LogPath());
  }
  EXPECT_TRUE(ScreenSettles());
  const int writerWindows = ShownWindows();
  ClickIn(writer, 94, 242);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("DRUGS MIMS_Interactions"); }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() > writerWindows; }, 10000))
      << "the interaction summary";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-prescribe-a8-interaction.png"));
  // The summary opens at the middle of the writer's medication box (the writer stands at
  // 10,0 on the screen): its link "Press here to acknowledge interactions were reviewed."
  ClickIn(FRoot, 569, 375);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == writerWindows; }, 10000))
      << "the summary closed once acknowledged";
  // 7. The dose (a thousands comma in it), the frequency, the indication and the route, from
  // the server's table of routes by its first letter. The prescriber is the user.
  ClickIn(writer, 697, 568);
  keys.Type("1");
  keys.Key(XK_comma);
  keys.Type("000 IU");
  ClickIn(writer, 282, 568);
  keys.Type("twice a day");
  ClickIn(writer, 477, 540);
  keys.Type("Back pain");
  ClickIn(writer, 293, 597);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() > writerWindows; }, 10000)) << "the routes";
  keys.Type("o");
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == writerWindows; }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-prescribe-a9-prescriber.png"));
  // 8. "Print Preview": the script as it will print, looked at; OK.
  const xcb_window_t preview = ClickOpens(writer, 995, 957, "Prescription Print Preview",
                                          "demo-prescribe-a10-preview.png");
  ASSERT_NE(preview, 0u);
  ClickIn(preview, 704, 976);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, preview); }, 10000));
  // 9. "Save and Print": the print dialog offers the practice's printer; Return prints.
  ASSERT_NE(ClickOpens(writer, 1094, 957, "Print", "demo-prescribe-a11-print-dialog.png"), 0u);
  keys.Key(XK_Return);
  const std::string order = "ORM^O01^ORM_O01";
  EXPECT_TRUE(PollUntil([&] { return !KeptSegments(ReadWhole(LogPath()), order).empty(); },
                        20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, writer); }, 10000))
      << "the writer closes once saved";
  // 10. The form lists the prescribed medicine among the current ones.
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-prescribe-a12-prescribed.png"));

  // The patient's details the double received, field by field: the name, the date of birth as
  // typed in the main window, the home address.
  const std::string log = ReadWhole(LogPath());
  EXPECT_EQ(KeptField(log, admit, "PID", 5), "CITIZEN^Jane^^^^^L") << log;
  EXPECT_EQ(KeptField(log, admit, "PID", 7), "19600201");
  EXPECT_EQ(KeptField(log, admit, "PID", 11), "5 Side Road^^NEWTOWN^NSW^2042^AUS^H");
  // The order: new, for the patient, Alice Author the prescriber with her prescriber number,
  // the pack, the dose (its thousands comma dropped, as the writer showed it on checking), the
  // instructions, the indication and the route.
  EXPECT_EQ(KeptField(log, order, "ORC", 1), "NW") << log;
  EXPECT_EQ(KeptField(log, order, "PID", 5), "CITIZEN^Jane^^^^^L");
  const std::vector<std::string> prescriber = Split(KeptField(log, order, "ORC", 12), '^');
  EXPECT_EQ(At(prescriber, 0), "2233445");
  EXPECT_EQ(At(prescriber, 1), "Author");
  EXPECT_EQ(At(prescriber, 2), "Alice");
  EXPECT_EQ(At(Split(KeptField(log, order, "RXO", 1), '^'), 0), "P100:F1:K1");
  EXPECT_EQ(KeptField(log, order, "RXO", 2), "1000");
  EXPECT_EQ(KeptField(log, order, "RXO", 4), "IU^IU^ISO+^^1000 IU");
  EXPECT_EQ(KeptField(log, order, "RXO", 7), "^1000 IU twice a day.");
  EXPECT_EQ(KeptField(log, order, "RXO", 20), "^Back pain");
  EXPECT_EQ(KeptField(log, order, "RXR", 1), "PO^Oral^HL70162");
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 1) << log;

  // The printed script: the practice's queue received one job, a PDF whose text is the
  // prescription's.
  ASSERT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(30))) << FCupsd->ErrorLog();
  const std::string script = FScripts + "-1.pdf";
  ASSERT_TRUE(std::filesystem::exists(script)) << FCupsd->ErrorLog();
  const std::string text = PdfText(script);
  for (const char* shown :
       {"TESTOPROFEN 200 MG TABLETS", "1000 IU twice a day.", "Qty: 30", "1 repeat",
        "Jane CITIZEN", "5 Side Road", "NEWTOWN NSW 2042", "Alice Author", "MBBS", "2233445",
        "1 Harbour Street", "Phone: 0298761234"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-2.pdf")) << "one script printed";
}

}  // namespace
}  // namespace halyard
