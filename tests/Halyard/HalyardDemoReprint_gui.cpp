// A script printed again from the script history on the demo's road, on a real X display (Xvfb,
// CTest label gui): the practice-server double and the built program as two processes of their
// own in a throwaway profile, as scripts/run.sh -demo starts them, driven only through the
// display's keyboard and mouse. A doctor prescribes; at "Save and Print" the script is printed,
// or the print dialog is cancelled, so the order goes and the paper does not, and the program
// says where to print it again. The health record's "Prescription History" lists the script,
// which the practice's server answers from the order it kept; chosen with the mouse, "Reprint"
// shows the preview and prints it to the practice's printer (a private cupsd queue), and the
// server is told of the reprint. The printed scripts' text is read with pdftotext. A picture of
// each step is demo-reprint-*.png in the build folder.
#include "Halyard/DemoPrescribeRoad.h"

namespace halyard {
namespace {

// The lines of a printed page's text, each without the blanks that pad it at its end.
std::vector<std::string> PageLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f' || line.back() == '\r'))
      line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class DemoReprintGui : public TDemoPrescribeRoad {
 public:
  // A click at `x`, `y` in the writer, then the screen settled.
  void ClickTheWriter(int x, int y) {
    ClickIn(FWriter, x, y);
    EXPECT_TRUE(ScreenSettles());
  }
  // In the writer, the item made a custom preparation: "Custom", then "Extemporaneous/Custom"
  // for its pack (its name, strength, units and a form from the server's table), then the item
  // filled in again, its quantity `quantity`. Pictures are `shots` followed by the step.
  void EnterACustomPreparation(TKeyboard& keys, const std::string& shots, const char* quantity) {
    ClickTheWriter(253, 171);
    const xcb_window_t pack = ClickOpens(FWriter, 726, 171,
                                         "Extemporaneous preparations/Custom Packs", nullptr);
    ASSERT_NE(pack, 0u);
    // Its name over the one the search held.
    keys.Ctrl(XK_a);
    keys.Type("Zinc oxide paste");
    keys.Key(XK_Tab);
    keys.Type("15");
    keys.Key(XK_Tab);
    keys.Type("%");
    // The form: "Other", and the preparation's own.
    keys.Key(XK_Tab);
    keys.Type("O");
    keys.Key(XK_Tab);
    keys.Type("paste");
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "1-custom-pack.png").c_str()));
    // Its OK, at the foot right of the window.
    const auto [width, height] = SizeOf(pack);
    ClickIn(pack, width - 137, height - 24);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, pack); }, 10000))
        << "the custom pack kept";
    EXPECT_TRUE(ScreenSettles());
    // A custom drug's item, its fields 14 pixels higher (no ingredients line above the packs):
    // the dose, the frequency, the indication, the route by its first letter, the quantity.
    ClickIn(FWriter, 697, 555);
    keys.Ctrl(XK_a);
    keys.Type("apply thinly");
    ClickIn(FWriter, 282, 555);
    keys.Type("twice a day");
    ClickIn(FWriter, 478, 527);
    keys.Type("Nappy rash");
    ClickIn(FWriter, 293, 582);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() > FWriterWindows; }, 10000)) << "the routes";
    keys.Type("t");
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }, 10000));
    ClickIn(FWriter, 697, 638);
    keys.Ctrl(XK_a);
    keys.Type(quantity);
    keys.Key(XK_Tab);
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "2-custom-item.png").c_str()));
  }

 protected:
  // The road to a printed script and its reprint: the writer's interaction acknowledged, the
  // item filled in and `adjust`ed (when given), "Save and Print" and Return on the print dialog,
  // then the reprint from the script history; the two pages' text. Pictures are `first` and
  // `again` followed by the step.
  std::pair<std::string, std::string> PrintAndReprint(
      const std::string& first, const std::string& again,
      const std::function<void(TKeyboard&, DemoReprintGui&)>& adjust) {
    StartThePrinter();
    if (HasFatalFailure()) return {};
    ToTheWritersInteraction(first);
    if (HasFatalFailure()) return {};
    TKeyboard keys(FDisplay);
    ClickIn(FRoot, 569, 375);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == FWriterWindows; }, 10000))
        << "the summary closed once acknowledged";
    FillTheItem(first);
    if (adjust) {
      adjust(keys, *this);
      EXPECT_TRUE(Shot((first + "10-adjusted.png").c_str()));
    }
    // 1. "Save and Print": the print dialog offers the practice's printer; Return prints.
    if (ClickOpens(FWriter, 1094, 957, "Print", (first + "11-print-dialog.png").c_str()) == 0)
      return {};
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FWriter); }, 20000))
        << "the writer closes once saved and printed";
    EXPECT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(30))) << FCupsd->ErrorLog();
    const std::string firstScript = FScripts + "-1.pdf";
    EXPECT_TRUE(PollUntil([&] { return !PdfText(firstScript).empty(); }, 20000))
        << FCupsd->ErrorLog();
    const std::string printed = PdfText(firstScript);
    // 2 to 4. The script history, the row, "Reprint", the preview and the print dialog.
    return {printed, ReprintFromTheHistory(again, 2)};
  }
  // The reprint reads as the first print, every line; the server is told of the reprint, and no
  // order goes again.
  void ExpectTheSamePage(const std::string& first, const std::string& again) {
    const std::vector<std::string> firstLines = PageLines(first);
    const std::vector<std::string> againLines = PageLines(again);
    EXPECT_EQ(againLines.size(), firstLines.size()) << first << "\n----\n" << again;
    for (std::size_t line = 0; line < std::min(firstLines.size(), againLines.size()); ++line)
      EXPECT_EQ(againLines[line], firstLines[line]) << "line " << line + 1;
    EXPECT_TRUE(PollUntil(
        [&] { return LogLinesStarting("QUERY APPEND_PRESCRIPTION_NOTE Reprinted ") == 1; }, 10000))
        << ReadWhole(LogPath());
    EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 1) << "no order goes again\n"
                                                  << ReadWhole(LogPath());
  }

  // Steps 2 to 4 after the script was saved: the record asks for the patient's script history
  // again and the practice's server answers the order it kept; "Prescription History", the row
  // chosen with the mouse, "Reprint": the preview, OK, the print dialog, Return. The printed
  // job's file (`FScripts` followed by "-<job>.pdf"), its text once it is there.
  std::string ReprintFromTheHistory(const std::string& shots, int job) {
    TKeyboard keys(FDisplay);
    EXPECT_TRUE(PollUntil([&] { return LogHolds("SCRIPTS  1"); }, 20000)) << ReadWhole(LogPath());
    // "Prescription History" on the "Medications" page: the script's row.
    ClickIn(FForm, 362, 58);
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "3-script-history.png").c_str()));
    // The row chosen with the mouse, "Reprint": the preview of the script; OK.
    ClickIn(FForm, 340, 145);
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "4-chosen.png").c_str()));
    const xcb_window_t preview = ClickOpens(FForm, 535, 95, "Prescription Print Preview",
                                            (shots + "5-preview.png").c_str());
    EXPECT_NE(preview, 0u) << "Reprint opens the preview";
    if (preview == 0) return {};
    EXPECT_TRUE(OpensOver(preview, FForm)) << "the preview over the record";
    ClickThePreviewsOK(preview);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, preview); }, 10000));
    // The print dialog offers the practice's printer; Return prints there.
    const xcb_window_t print = WaitForNewWindowTitled(FSeen, "Print");
    EXPECT_NE(print, 0u) << "the print dialog; met: " << NewWindowsMet();
    if (print == 0) return {};
    FSeen.push_back(print);
    EXPECT_TRUE(PollUntil([&] { return Painted(print); }, 5000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "6-print-dialog.png").c_str()));
    keys.Key(XK_Return);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, print); }, 10000));
    // The practice's queue receives the job.
    EXPECT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(30))) << FCupsd->ErrorLog();
    const std::string script = FScripts + "-" + std::to_string(job) + ".pdf";
    EXPECT_TRUE(PollUntil([&] { return !PdfText(script).empty(); }, 20000)) << FCupsd->ErrorLog();
    return PdfText(script);
  }
};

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
  const xcb_window_t told = WaitForNewWindowTitled(FSeen, JaneCitizensWriterCaption());
  ASSERT_NE(told, 0u) << "the writer's word that the script was not printed; met: "
                      << NewWindowsMet();
  FSeen.push_back(told);
  EXPECT_TRUE(PollUntil([&] { return HasText(told); }, 5000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-b2-not-printed.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FWriter); }, 10000))
      << "the writer closes once saved";
  ASSERT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(10))) << FCupsd->ErrorLog();
  EXPECT_FALSE(std::filesystem::exists(FScripts + "-1.pdf")) << "nothing printed yet";

  // 2 to 4. The script history, the row, "Reprint", the preview and the print dialog.
  const std::string text = ReprintFromTheHistory("demo-reprint-b", 1);
  if (HasFailure()) return;
  // The medicine under the name its order carried, never one made again from a pack the order
  // rebuilds without its quantities (", 0" after the form).
  const std::string medicine = OrderedMedicine(ReadWhole(LogPath()), order);
  EXPECT_EQ(medicine.rfind("TESTOPROFEN 200 MG TABLET", 0), 0u) << ReadWhole(LogPath());
  EXPECT_NE(text.find(medicine), std::string::npos) << medicine << "\n" << text;
  EXPECT_EQ(text.find(", 0"), std::string::npos) << text;
  for (const char* shown : {"1000 IU twice a day.", "Qty: 30",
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

// The script printed at "Save and Print", then printed again from the script history: a
// prescription is a legal document, and the reprint reads as the first print, line by line. The
// reprint's own note goes to the practice's server, not onto the paper, and the date printed is
// the prescription's: no line of the page is set aside.
TEST_F(DemoReprintGui, AReprintReadsAsTheFirstPrint) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  const auto [first, again] = PrintAndReprint("demo-reprint-c", "demo-reprint-d", {});
  if (HasFailure()) return;
  ExpectTheSamePage(first, again);

  // The history's "Information" on the chosen row, clicked and then by its key, Ctrl+F: the
  // record has no drug information to show, so nothing opens, and the record stays open with
  // its current medication, added and not yet saved.
  TKeyboard keys(FDisplay);
  const int windows = ShownWindows();
  ClickIn(FForm, 420, 95);
  keys.Ctrl(XK_f);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-d8-information.png"));
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "the record stays open";
  EXPECT_EQ(ShownWindows(), windows) << "nothing opened, nothing closed";
  // "Current Medications": the row added before prescribing is still there.
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 94, 59));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-reprint-d9-current-medications.png"));
  EXPECT_GT(DarkPixels(Picture(FForm), QRect(20, 122, 600, 26)), 50) << "the added row";
}

// The same road for the shapes of an item the page prints its own way; each page is compared
// whole with its reprint, and holds what the shape prints.
struct TReprintShape {
  const char* Name;
  const char* Shots;
  // In the writer, after the item is filled in.
  std::function<void(TKeyboard&, DemoReprintGui&)> Adjust;
  std::vector<std::string> Printed;  // lines the first print holds
  std::vector<std::string> NotPrinted;
};

class DemoReprintShapesGui : public DemoReprintGui,
                             public ::testing::WithParamInterface<TReprintShape> {};

TEST_P(DemoReprintShapesGui, AReprintReadsAsTheFirstPrint) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  const TReprintShape& shape = GetParam();
  const std::string shots = shape.Shots;
  const auto [first, again] = PrintAndReprint(shots + "-a", shots + "-b", shape.Adjust);
  if (HasFailure()) return;
  for (const std::string& line : shape.Printed)
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
  for (const std::string& line : shape.NotPrinted)
    EXPECT_EQ(first.find(line), std::string::npos) << line << "\n" << first;
  ExpectTheSamePage(first, again);
}

// The writer's "Print Brand Name On Script" and "Quantity", as a person sets them.
void UntickTheBrandName(TKeyboard&, DemoReprintGui& walk) { walk.ClickTheWriter(292, 817); }
void TypeTheQuantity(TKeyboard& keys, DemoReprintGui& walk, const char* quantity) {
  walk.ClickTheWriter(697, 652);
  keys.Ctrl(XK_a);
  keys.Type(quantity);
  keys.Key(XK_Tab);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DemoReprintShapesGui,
    ::testing::Values(
        // Active ingredient only, of a pack that lists no ingredients: no ingredient name to
        // print, so the item's own, never strength and form alone.
        TReprintShape{"ActiveIngredientOfAPackWithoutIngredients", "demo-reprint-e",
                      UntickTheBrandName,
                      {"TESTOPROFEN 200 MG TABLET"},
                      {"This is more than the official quantity."}},
        // One more than the pack's 30, on a private script (on the PBS it would need an
        // authority): the line says so, on the reprint too.
        TReprintShape{"MoreThanTheOfficialQuantity", "demo-reprint-f",
                      [](TKeyboard& keys, DemoReprintGui& walk) {
                        TypeTheQuantity(keys, walk, "31");
                        walk.ClickTheWriter(71, 791);
                      },
                      {"This is more than the official quantity.", "Qty: 31"},
                      {}},
        // A custom preparation has no official quantity: its quantity is none more or less.
        TReprintShape{"ACustomPreparationWithAQuantity", "demo-reprint-g",
                      [](TKeyboard& keys, DemoReprintGui& walk) {
                        walk.EnterACustomPreparation(keys, "demo-reprint-g-c", "1");
                      },
                      {"ZINC OXIDE PASTE", "apply thinly", "Qty: 1"},
                      {"official quantity"}}),
    [](const ::testing::TestParamInfo<TReprintShape>& info) { return info.param.Name; });

}  // namespace
}  // namespace halyard
