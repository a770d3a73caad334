// The prescribing road of the demo walks: the practice's printer (a private cupsd), the drug
// database's splash, the windows a click opens, and the road from Report Details to the writer's
// interaction summary, shared by the walks that prescribe.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

#include <QProcess>

#include "support/Cupsd.h"
#include "support/ScopedEnv.h"
#include "Halyard/DemoRoad.h"

namespace halyard {

// The text of a printed script as pdftotext reads it; empty when it cannot be read.
inline std::string PdfText(const std::string& path) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
  if (!reader.waitForFinished(20000) || reader.exitCode() != 0) return {};
  return reader.readAllStandardOutput().toStdString();
}

// Field `index` of the first segment `name` of the first message of `type` in the double's log.
inline std::string KeptField(const std::string& log, const std::string& type, const char* name,
                      std::size_t index) {
  for (const std::vector<std::string>& segment : KeptSegments(log, type))
    if (At(segment, 0) == name) return At(segment, index);
  return {};
}

// The medicine of the first order of `type` in the double's log as its script prints it: the
// text of RXO-1 in upper case; empty without one.
inline std::string OrderedMedicine(const std::string& log, const std::string& type) {
  const std::vector<std::string> giveCode = Split(KeptField(log, type, "RXO", 1), '^');
  return QString::fromStdString(At(giveCode, 1)).toUpper().toStdString();
}

// The writer's caption for the walks' patient, Jane Citizen born 1 February 1960: the birth as
// the letter's banner shows it, with the age today counted from the calendar.
inline std::string JaneCitizensWriterCaption() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const int age = today.tm_year + 1900 - 1960 - (today.tm_mon == 0 ? 1 : 0);
  return "Prescription for [PATIENT: Jane Citizen] [DOB: 01-Feb-1960 (" + std::to_string(age) +
         "y)]";
}

class TDemoPrescribeRoad : public TDemoRoad {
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
    const xcb_window_t opened = WaitForNewWindowTitled(FSeen, title);
    EXPECT_NE(opened, 0u) << title << "; met: " << NewWindowsMet() << "\n" << ReadWhole(LogPath());
    if (opened == 0) return 0;
    FSeen.push_back(opened);
    EXPECT_TRUE(PollUntil([&] { return Painted(opened); })) << title;
    if (shot) {
      EXPECT_TRUE(ScreenSettles());
      EXPECT_TRUE(Shot(shot));
    }
    return opened;
  }

  // The print preview's OK, clicked: at its foot, 24 pixels up, whatever height the screen
  // left it.
  void ClickThePreviewsOK(xcb_window_t preview) {
    const auto [width, height] = SizeOf(preview);
    ClickIn(preview, 704, height - 24);
  }

  // In Report Details (`details`): the surname's "Details", the "Addresses" page, "Insert"; the
  // patient's home address typed as a person types it, its type chosen by its first letter; OK
  // keeps the patient's details and the practice's server receives them (its `admits`-th
  // patient update). Pictures are `shots` followed by the step.
  void EnterTheHomeAddress(xcb_window_t details, const std::string& shots, int admits = 1) {
    TKeyboard keys(FDisplay);
    const xcb_window_t patient = ClickOpens(details, 294, 21, "Patient Details", nullptr);
    ASSERT_NE(patient, 0u);
    ClickIn(patient, 201, 24);
    const xcb_window_t address = ClickOpens(patient, 553, 372, "Edit Address", nullptr);
    ASSERT_NE(address, 0u);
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
      EXPECT_TRUE(Shot((shots + "2-address.png").c_str()));
    }
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, address); }));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "3-patient-details.png").c_str()));
    ClickIn(patient, 478, 420);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, patient); }));
    EXPECT_TRUE(PollUntil(
        [&] { return !KeptSegments(ReadWhole(LogPath()), kAdmit, admits - 1).empty(); }))
        << ReadWhole(LogPath());
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "4-report-details-address.png").c_str()));
  }

  // Steps 1 to 6 of the prescribing road, as the provider Alice Author: Report Details, the
  // patient's home address, the EHR form through the log-in, a current medication, "Prescribe",
  // the writer's drug search and the pack whose interaction with the current medication shows
  // in a summary (FWriter, its windows then FWriterWindows plus the summary). Pictures are
  // `shots` followed by the step.
  void ToTheWritersInteraction(const std::string& shots) {
    TKeyboard keys(FDisplay);
    // 1. Report Details from the "Utility" menu, as the provider Alice Author.
    OpenTheDoor({XK_r, XK_Return}, 0);
    if (HasFatalFailure()) return;
    const xcb_window_t details = WaitForNewWindowTitled(FSeen, "Report Details");
    ASSERT_NE(details, 0u) << "Report Details; met: " << NewWindowsMet() << "\n"
                           << ReadWhole(LogPath());
    FSeen.push_back(details);
    EXPECT_TRUE(PollUntil([&] { return Painted(details); }));
    EXPECT_TRUE(Shot((shots + "1-report-details.png").c_str()));
    // 2. A script needs the patient's address.
    EnterTheHomeAddress(details, shots);
    if (HasFatalFailure()) return;
    // 3. "EHR": the program's own log-in window, then the EHR form.
    ClickIn(details, 607, 531);
    LogIn("alice", (shots + "5-login.png").c_str());
    if (HasFatalFailure()) return;
    FForm = WaitForNewWindowTitled(FSeen, "EHR Editor - CITIZEN, Jane");
    ASSERT_NE(FForm, 0u) << "the EHR form; met: " << NewWindowsMet() << "\n"
                         << ReadWhole(LogPath());
    FSeen.push_back(FForm);
    EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }));
    // 4. The "Medications" page; "Add" a current medication, found in the drug database as it is
    // typed and chosen from the list of what was found, and its dose.
    const int formWindows = ShownWindows();
    ClickIn(FForm, 251, 24);
    WaitForTheSplash(formWindows);
    AddCurrentMedication(keys, (shots + "6-current-medication.png").c_str());
    // 5. "Prescribe": the writer, for the patient of the main window.
    FWriter =
        ClickOpens(FForm, 63, 86, JaneCitizensWriterCaption(), (shots + "7-writer.png").c_str());
    ASSERT_NE(FWriter, 0u);
    const xcb_window_t writer = FWriter;
    // 6. The drug search, its packs; the first pack clicked shows the interaction with the current
    // medication in a summary of its own, whose link says it was reviewed.
    ClickIn(writer, 418, 143);
    {
      const int queries = LogLinesStarting("DRUGS ");
      keys.Type("testoprofen");
      EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS ") > queries; }))
          << ReadWhole(LogPath());
    }
    EXPECT_TRUE(ScreenSettles());
    FWriterWindows = ShownWindows();
    const int writerWindows = FWriterWindows;
    ClickIn(writer, 94, 242);
    EXPECT_TRUE(PollUntil([&] { return LogHolds("DRUGS MIMS_Interactions"); }))
        << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > writerWindows; }))
        << "the interaction summary";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "8-interaction.png").c_str()));
  }

  // Step 7 in the writer FWriter, its interaction acknowledged: the dose (a thousands comma in
  // it), the frequency, the indication and the route; the prescriber is the user.
  void FillTheItem(const std::string& shots) {
    TKeyboard keys(FDisplay);
    // 7. The dose (a thousands comma in it), the frequency, the indication and the route, from
    // the server's table of routes by its first letter. The prescriber is the user.
    ClickIn(FWriter, 697, 568);
    keys.Type("1");
    keys.Key(XK_comma);
    keys.Type("000 IU");
    ClickIn(FWriter, 282, 568);
    keys.Type("twice a day");
    ClickIn(FWriter, 477, 540);
    keys.Type("Back pain");
    ClickIn(FWriter, 293, 597);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > FWriterWindows; })) << "the routes";
    keys.Type("o");
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "9-prescriber.png").c_str()));
  }

  static constexpr const char* kAdmit = "ADT^A28^ADT_A28";
  xcb_window_t FWriter = 0;
  int FWriterWindows = 0;

  QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

  ScopedFolder FPrinting{"demo-printing"};
  std::unique_ptr<TCupsd> FCupsd;
  std::unique_ptr<ScopedEnv> FCupsServer;
  std::string FScripts;
};

}  // namespace halyard
