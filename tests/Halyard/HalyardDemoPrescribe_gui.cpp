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
#include "Halyard/DemoPrescribeRoad.h"

namespace halyard {
namespace {

using DemoPrescribeGui = TDemoPrescribeRoad;

// Ben Carter logs in through the program's log-in window; the double's rights for him hold the
// drug database but not prescribing. The health record's "Medications" page opens, its
// "Prescribe" is refused: the mouse resting on it shows the reason in a tool tip, and a click
// opens no writer and asks the drug database nothing.
TEST_F(DemoPrescribeGui, AUserWithoutPrescribingIsRefusedTheWriterAndToldWhy) {
  WalkToTheHealthRecord("ben", 1, "demo-prescribe-b1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  // The double's log is written every tenth of a second: the form can show before its line.
  EXPECT_TRUE(PollUntil([&] { return LogHolds("RIGHTS BEN"); }, 10000)) << ReadWhole(LogPath());
  // The "Medications" page, the current medications first; its first opening shows the drug
  // database's splash until the page is ready.
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  EXPECT_TRUE(Shot("demo-prescribe-b2-medications.png"));
  ExpectPrescribeRefused(before, "demo-prescribe-b3-prescribe-refused.png",
                         "demo-prescribe-b4-after-click.png");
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
  ToTheWritersInteraction("demo-prescribe-a");
  if (HasFatalFailure()) return;
  TKeyboard keys(FDisplay);
  const xcb_window_t writer = FWriter;
  const int writerWindows = FWriterWindows;
  const std::string admit = kAdmit;
  // The summary opens at the middle of the writer's medication box (the writer stands at
  // 10,0 on the screen): its link "Press here to acknowledge interactions were reviewed."
  ClickIn(FRoot, 569, 375);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == writerWindows; }, 10000))
      << "the summary closed once acknowledged";
  FillTheItem("demo-prescribe-a");
  // 8. "Print Preview": the script as it will print, looked at; OK.
  const xcb_window_t preview = ClickOpens(writer, 995, 957, "Prescription Print Preview",
                                          "demo-prescribe-a10-preview.png");
  ASSERT_NE(preview, 0u);
  EXPECT_TRUE(OpensOver(preview, writer)) << "the preview over the writer";
  ClickThePreviewsOK(preview);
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
  // The medicine as the order names it: the paper and the order never name two medicines.
  const std::string medicine = OrderedMedicine(log, order);
  EXPECT_EQ(medicine.rfind("TESTOPROFEN 200 MG TABLET", 0), 0u) << log;
  EXPECT_NE(text.find(medicine), std::string::npos) << medicine << "\n" << text;
  for (const char* shown :
       {"1000 IU twice a day.", "Qty: 30", "1 repeat",
        "Jane CITIZEN", "5 Side Road", "NEWTOWN NSW 2042", "Alice Author", "MBBS", "2233445",
        "1 Harbour Street", "Phone: 0298761234"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-2.pdf")) << "one script printed";
}

// A new patient's health record sent with no address, the home address then entered in Report
// Details, and "Prescribe" in the record opened again from there: the prescription reads the
// patient as last given, so the writer opens, where the record kept the patient of the history
// sent before and refused "Patient requires an address and state for prescriptions.".
TEST_F(DemoPrescribeGui, AnAddressEnteredAfterTheRecordWasSentReachesThePrescription) {
  // 1. The health record, its referring provider, OK: the record goes without an address.
  WalkToTheHealthRecord("alice", 0, "demo-prescribe-c1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  AddProviderFoundByName(keys, "Carter", "demo-prescribe-c2-provider-lookup.png",
                         "demo-prescribe-c3-provider.png");
  if (HasFatalFailure()) return;
  const auto sent = SendAndReceive("REF^I12^REF_I12", [](const auto& kept) {
    return SegmentsHolding(kept, "PID", 0, {"PID"}) > 0 &&
           SegmentsHolding(kept, "PV1", 0, {"PV1"}) > 0;
  });
  ASSERT_FALSE(sent.empty()) << "the record\n" << ReadWhole(LogPath());
  for (const auto& segment : sent) {
    if (At(segment, 0) == "PID") {
      EXPECT_EQ(At(segment, 11), "") << "no address yet";
    }
  }
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000));

  // 2. Report Details from the main window's "Utility" menu; the home address entered there
  // reaches the practice's server.
  const xcb_window_t details =
      ThroughTheDoorAgain({XK_r, XK_Return}, "Report Details", "Select User", 0);
  ASSERT_NE(details, 0u) << "Report Details\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(details); }, 5000));
  EnterTheHomeAddress(details, "demo-prescribe-c4-");
  if (HasFatalFailure()) return;

  // 3. "EHR" (at the window's right, whose width follows what it shows): the record again, its
  // "Medications" page, "Prescribe": the writer for the patient.
  ClickIn(details, SizeOf(details).first - 32, 531);
  FForm = 0;
  for (int step = 0; step < 2 && FForm == 0; ++step) {
    const xcb_window_t shown = WaitForNewWindow(FSeen);
    ASSERT_NE(shown, 0u) << "the record again\n" << ReadWhole(LogPath());
    FSeen.push_back(shown);
    // The record names the patient as the history sent before spells it.
    if (WindowTitle(shown).rfind("EHR Editor - ", 0) == 0) {
      FForm = shown;
    } else {
      keys.Type("alice");
      keys.Key(XK_Tab);
      keys.Type("any password");
      keys.Key(XK_Return);
    }
  }
  ASSERT_NE(FForm, 0u);
  EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  const int formWindows = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(formWindows);
  EXPECT_TRUE(Shot("demo-prescribe-c8-medications.png"));
  EXPECT_NE(ClickOpens(FForm, 63, 86, JaneCitizensWriterCaption(),
                       "demo-prescribe-c9-writer.png"),
            0u)
      << "the writer, no refusal";
}

}  // namespace
}  // namespace halyard
