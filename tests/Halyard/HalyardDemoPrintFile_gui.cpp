// Prescribing on the demo's road at two more turns, on a real X display (Xvfb, CTest label gui),
// the double and the program as two processes driven only through the display's keyboard and
// mouse: the interaction summary closed with Escape while the writer is up (the writer stays),
// opened again from its "i" box and acknowledged; then "Save and Print" with "Print to File
// (PDF)" chosen in the print dialog. The double receives the order; the script is in the file
// the dialog named, read with pdftotext, and nothing went to the practice's printer. A picture
// of each step is demo-printfile-*.png in the build folder.
#include "Halyard/DemoPrescribeRoad.h"

namespace halyard {
namespace {

using DemoPrintFileGui = TDemoPrescribeRoad;

TEST_F(DemoPrintFileGui, TheInteractionClosesWithEscapeAndTheScriptPrintsToAPDFFile) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  StartThePrinter();
  if (HasFatalFailure()) return;
  ToTheWritersInteraction("demo-printfile-a");
  if (HasFatalFailure()) return;
  TKeyboard keys(FDisplay);
  // Escape closes the summary, not the writer under it.
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }, 10000))
      << "the summary closed by Escape";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(halyard::IsViewable(FX, FWriter)) << "the writer stays";
  EXPECT_TRUE(Shot("demo-printfile-b1-summary-closed.png"));
  // Its "i" box at the bar's right end opens it again; its link says it was reviewed.
  ClickIn(FWriter, 808, 446);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() > FWriterWindows; }, 10000))
      << "the summary again";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-printfile-b2-summary-again.png"));
  ClickIn(FRoot, 569, 375);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }, 10000))
      << "the summary closed once acknowledged";
  FillTheItem("demo-printfile-a");
  // "Save and Print": in the print dialog the printer's list, its last entry "Print to File
  // (PDF)", whose file is print.pdf in the program's folder; Return prints.
  const xcb_window_t dialog = ClickOpens(FWriter, 1094, 957, "Print", nullptr);
  ASSERT_NE(dialog, 0u);
  ClickIn(dialog, 162, 51);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() > FWriterWindows + 1; }, 10000))
      << "the printers' list";
  keys.Key(XK_End);
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows + 1; }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-printfile-b3-print-to-file.png"));
  keys.Key(XK_Return);
  const std::string order = "ORM^O01^ORM_O01";
  EXPECT_TRUE(PollUntil([&] { return !KeptSegments(ReadWhole(LogPath()), order).empty(); },
                        20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FWriter); }, 10000))
      << "the writer closes once saved";
  EXPECT_TRUE(Shot("demo-printfile-b4-printed.png"));
  const std::string file = FProfile.File("home") + "/print.pdf";
  EXPECT_TRUE(PollUntil([&] { return !PdfText(file).empty(); }, 20000)) << file;
  const std::string text = PdfText(file);
  const std::string medicine = OrderedMedicine(ReadWhole(LogPath()), order);
  EXPECT_EQ(medicine.rfind("TESTOPROFEN 200 MG TABLET", 0), 0u) << ReadWhole(LogPath());
  EXPECT_NE(text.find(medicine), std::string::npos) << medicine << "\n" << text;
  for (const char* shown : {"1000 IU twice a day.", "Jane CITIZEN", "Alice Author", "2233445"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_EQ(KeptField(ReadWhole(LogPath()), order, "RXO", 2), "1000");
  ASSERT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(10))) << FCupsd->ErrorLog();
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-1.pdf")) << "nothing on the practice's printer";
}

}  // namespace
}  // namespace halyard
