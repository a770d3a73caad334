// A script printed again from the script history on the demo's road, on a real X display (Xvfb,
// CTest label gui): the practice-server double and the built program as two processes of their
// own in a throwaway profile, as scripts/run.sh -demo starts them, driven only through the
// display's keyboard and mouse. A doctor prescribes; at "Save and Print" the print dialog is
// cancelled, so the order goes and the paper does not, and the program says where to print it
// again. The health record's "Prescription History" lists the script, which the practice's server
// answers from the order it kept; chosen with the mouse, "Reprint" shows the preview and prints it
// to the practice's printer (a private cupsd queue), and the server is told of the reprint. The
// printed script's text is read with pdftotext. A picture of each step is demo-reprint-*.png in
// the build folder.
#include "Halyard/DemoPrescribeRoad.h"

namespace halyard {
namespace {

using DemoReprintGui = TDemoPrescribeRoad;

TEST_F(DemoReprintGui, ACancelledPrintIsPrintedAgainFromTheScriptHistory) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  StartThePrinter();
  if (HasFatalFailure()) return;
  ToTheWritersInteraction("demo-reprint-a");
  if (HasFatalFailure()) return;
  TKeyboard keys(FDisplay);
  // The interaction acknowledged by its link, the item filled in.
  ClickIn(FRoot, 569, 375);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }, 10000))
      << "the summary closed once acknowledged";
  FillTheItem("demo-reprint-a");

  // 1. "Save and Print", and the print dialog cancelled with Escape: the order goes, the writer
  // says that the script was not printed and where to print it again, and closes on OK.
  ASSERT_NE(ClickOpens(FWriter, 1094, 957, "Print", "demo-reprint-b1-print-dialog.png"), 0u);
  keys.Key(XK_Escape);
  const std::string order = "ORM^O01^ORM_O01";
  EXPECT_TRUE(PollUntil([&] { return !KeptSegments(ReadWhole(LogPath()), order).empty(); },
                        20000))
      << ReadWhole(LogPath());
  const xcb_window_t told = WaitForNewWindow(FSeen);
  ASSERT_NE(told, 0u) << "the writer's word that the script was not printed";
  FSeen.push_back(told);
  EXPECT_EQ(WindowTitle(told), JaneCitizensWriterCaption());
  EXPECT_TRUE(PollUntil([&] { return HasText(told); }, 5000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b2-not-printed.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FWriter); }, 10000))
      << "the writer closes once saved";
  ASSERT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(10))) << FCupsd->ErrorLog();
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-1.pdf")) << "nothing printed yet";

  // 2. The record asks for the patient's script history again once the script is saved; the
  // practice's server answers the order it kept.
  EXPECT_TRUE(PollUntil([&] { return LogHolds("SCRIPTS  1"); }, 20000)) << ReadWhole(LogPath());
  // "Prescription History" on the "Medications" page: the script's row.
  ClickIn(FForm, 362, 58);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b3-script-history.png"));
  // 3. The row chosen with the mouse, "Reprint": the preview of the script; OK.
  ClickIn(FForm, 340, 145);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b4-chosen.png"));
  const xcb_window_t preview = ClickOpens(FForm, 535, 95, "Prescription Print Preview",
                                          "demo-reprint-b5-preview.png");
  ASSERT_NE(preview, 0u) << "Reprint opens the preview";
  EXPECT_TRUE(OpensOver(preview, FForm)) << "the preview over the record";
  ClickIn(preview, 704, 976);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, preview); }, 10000));
  // 4. The print dialog offers the practice's printer; Return prints there.
  const xcb_window_t print = WaitForNewWindow(FSeen);
  ASSERT_NE(print, 0u) << "the print dialog";
  FSeen.push_back(print);
  EXPECT_EQ(WindowTitle(print), "Print");
  EXPECT_TRUE(PollUntil([&] { return Painted(print); }, 5000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b6-print-dialog.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, print); }, 10000));

  // The printed script: the practice's queue received one job, the prescription's.
  ASSERT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(30))) << FCupsd->ErrorLog();
  const std::string script = FScripts + "-1.pdf";
  ASSERT_TRUE(PollUntil([&] { return !PdfText(script).empty(); }, 20000)) << FCupsd->ErrorLog();
  const std::string text = PdfText(script);
  for (const char* shown : {"TESTOPROFEN 200 MG TABLET", "1000 IU twice a day.", "Qty: 30",
                            "1 repeat", "Jane CITIZEN", "5 Side Road", "NEWTOWN NSW 2042",
                            "Alice Author", "MBBS", "2233445", "Phone: 0298761234"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-2.pdf")) << "one script printed";
  // The server is told of the reprint, by whom; no order goes again.
  EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("QUERY APPEND_PRESCRIPTION_NOTE Reprinted ") == 1; },
                        10000))
      << ReadWhole(LogPath());
  EXPECT_NE(ReadWhole(LogPath()).find(" by Alice Author.\n"), std::string::npos);
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 1) << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b7-reprinted.png"));
}

}  // namespace
}  // namespace halyard
