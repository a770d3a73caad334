// Letters through the demo's doors as a person walks them, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse. A PDF letter comes named on the command line, as the file manager's "Send as Quandrel
// Referral" starts the program (the first start, then a second one that hands its file to the
// running copy), or chosen through the menu's "Create new message (PDF)"; a letter in another
// program's window comes with the hot key. The patient and the addressee are typed, the preview
// confirmed, and the double receives a result whose one PDF display observation decodes to the
// file's bytes, or which holds the letter's text. A picture of each step is demo-pdf-*.png and
// demo-letter-*.png in the build folder.
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

// The segments of the `index`-th message of `type` in the double's log, each split into fields.
std::vector<std::vector<std::string>> KeptSegmentsOf(const std::string& log,
                                                     const std::string& type, int index) {
  std::string rest = log;
  for (int skipped = 0; skipped < index; ++skipped) {
    const std::size_t at = rest.find("\nMESSAGE " + type + "\n");
    if (at == std::string::npos) return {};
    rest = rest.substr(at + 1 + type.size() + 9);
  }
  return KeptSegments(rest, type);
}

class DemoLetterGui : public TDemoRoad {
 protected:
  // A one-page letter as a word processor exports it; its bytes.
  std::string WriteLetter(const std::string& name) {
    const std::string path = FProfile.File(name);
    {
      QPdfWriter writer(QString::fromStdString(path));
      writer.setTitle(QStringLiteral("Referral"));
      QPainter painter(&writer);
      QFont font = painter.font();
      font.setPointSize(14);
      painter.setFont(font);
      painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4),
                       Qt::AlignLeft | Qt::TextWordWrap,
                       QStringLiteral("Dear Dr Carter,\n\nPlease see Jane Citizen about her knee."
                                      "\n\nKind regards,\nDr Alice Author\n\n") +
                           QString::fromStdString(name));
    }
    return ReadWhole(path);
  }
  // The program in the profile with `arguments`; false when no window of it showed.
  bool StartProgramWith(const std::vector<std::string>& arguments) {
    FProgram = SpawnProgram(arguments);
    return PollUntil(
        [&] {
          FMain = ShownWindowOf(FX, FRoot, FProgram->Id());
          return FMain != 0;
        },
        30000);
  }
  // A path typed as a person types it into a file name field.
  static void TypePath(TKeyboard& keys, const std::string& path) {
    for (char c : path) {
      if (c == '-')
        keys.Key(XK_minus);
      else if (c == '.')
        keys.Key(XK_period);
      else if (c == '_')
        keys.Key(XK_minus, true);
      else
        keys.Type(std::string(1, c));
    }
  }
  // The top of the main window's letter, where a letter taken in names its file.
  QImage LetterArea(xcb_window_t window) { return Picture(window).copy(12, 205, 700, 80); }
  // The program's window that has the keyboard, once one other than those of `seen` has it.
  xcb_window_t WaitForProgramFocus(const std::vector<xcb_window_t>& seen) {
    return WaitForNewWindow(seen, FProgram->Id());
  }

  // From the provider list a PDF message asks for on the way: the provider to send as, the
  // patient typed into the main window, the addressee found by name (F2, the look-up's first
  // row), the preview (its picture `previewShot`) and the unsigned send confirmed; the segments
  // of the result the double kept, once it holds an observation of `valueType`. A provider chosen
  // before in the run is not asked for again; the result is the `index`-th one the double kept.
  std::vector<std::vector<std::string>> SendTheLetter(const char* previewShot,
                                                      bool chooseProvider = true, int index = 0,
                                                      const char* valueType = "ED") {
    const std::string type = "ORU^R01^ORU_R01";
    TKeyboard keys(FDisplay);
    xcb_window_t chooser = 0;
    if (chooseProvider) {
      chooser = WaitForNewWindow({FMain});
      EXPECT_NE(chooser, 0u) << "the provider list\n" << ReadWhole(LogPath());
      if (chooser == 0) return {};
      keys.Key(XK_Down);
      keys.Key(XK_Return);
    }
    // The window comes back on top of the others: a window of its own on the display.
    FMain = WaitForProgramFocus({chooser});
    EXPECT_NE(FMain, 0u) << "the main window with the letter";
    if (FMain == 0) return {};
    EXPECT_TRUE(ScreenSettles());
    // Into "Surname", as a person starts the patient.
    ClickIn(FMain, 450, 67);
    keys.Type("Citizen");
    keys.Key(XK_Tab);
    keys.Type("Jane");
    keys.Key(XK_Tab);
    keys.Type("01/02/1960");
    keys.Key(XK_Tab);
    keys.Type("Specialist");
    // This letter's own search, not one an earlier letter made.
    const int searches = LogLines("STAFF NAME Specialist");
    keys.Key(XK_F2);
    const xcb_window_t lookup = WaitForNewWindow({FMain, chooser});
    EXPECT_NE(lookup, 0u) << "the provider look-up\n" << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return LogLines("STAFF NAME Specialist") > searches; }, 10000))
        << ReadWhole(LogPath());
    EXPECT_TRUE(PollUntil([&] { return HasChosenRow(lookup); }, 10000)) << "the found provider";
    keys.Key(XK_Return);
    // The addressee chosen sends nothing by itself: "Send Referral", the tool bar's first button,
    // starts the send, with the provider list first when no message has asked for it yet, then
    // the preview.
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, lookup); }, 10000))
        << "the look-up closed";
    EXPECT_TRUE(ScreenSettles());
    ClickIn(FMain, 52, 33);
    std::vector<xcb_window_t> seen = {FMain, chooser, lookup};
    xcb_window_t preview = WaitForNewWindow(seen);
    if (preview != 0 && WindowTitle(preview) == kProviderListTitle) {
      seen.push_back(preview);
      keys.Key(XK_Down);
      keys.Key(XK_Return);
      preview = WaitForNewWindow(seen);
    }
    EXPECT_NE(preview, 0u) << "the preview\n" << ReadWhole(LogPath());
    if (preview == 0) return {};
    seen.push_back(preview);
    EXPECT_TRUE(PollUntil([&] { return Painted(preview); }, 10000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(previewShot));
    keys.Key(XK_Return);
    // No token on this machine: "Send without signature".
    const xcb_window_t token = WaitForNewWindow(seen);
    EXPECT_NE(token, 0u) << "the token's question";
    keys.Key(XK_Return);
    std::vector<std::vector<std::string>> segments;
    PollUntil(
        [&] {
          segments = KeptSegmentsOf(ReadWhole(LogPath()), type, index);
          return SegmentsHolding(segments, "OBX", 2, {valueType}) > 0;
        },
        20000);
    return segments;
  }

  // The result holds the letter as its one observation: the PDF display whose data decodes to
  // `letter`, final, and no line of text in its place.
  void ExpectTheLetterIsItsPDF(const std::vector<std::vector<std::string>>& segments,
                               const std::string& letter) {
    std::vector<std::vector<std::string>> observations;
    for (const std::vector<std::string>& segment : segments)
      if (At(segment, 0) == "OBX") observations.push_back(segment);
    ASSERT_EQ(observations.size(), 1u) << ReadWhole(LogPath());
    const std::vector<std::string>& obx = observations[0];
    EXPECT_EQ(At(obx, 2), "ED");
    EXPECT_EQ(At(obx, 3), "PDF^Display in PDF Format^AUSPDI");
    EXPECT_EQ(At(obx, 11), "F");
    const std::vector<std::string> value = Split(At(obx, 5), '^');
    ASSERT_EQ(value.size(), 5u) << At(obx, 5).substr(0, 200);
    EXPECT_EQ(At(value, 1), "AP");
    EXPECT_EQ(At(value, 2), "PDF");
    EXPECT_EQ(At(value, 3), "Base64");
    const QByteArray data = QByteArray::fromBase64(QByteArray::fromStdString(At(value, 4)),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_EQ(data.size(), static_cast<qsizetype>(letter.size()));
    EXPECT_TRUE(data.toStdString() == letter) << "the file's exact bytes";
    EXPECT_EQ(ReadWhole(LogPath()).find("PDF document:"), std::string::npos)
        << "no placeholder line is sent";
  }
};

// The program started with the file, as the file manager's verb starts it: the letter is sent as
// its PDF, and a second letter handed to the running copy the same way goes as its own.
TEST_F(DemoLetterGui, ALetterNamedOnTheCommandLineIsSentAsItsPDF) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  const std::string letter = WriteLetter("Halyard letter.pdf");
  ASSERT_TRUE(StartProgramWith({FProfile.File("Halyard letter.pdf")}));
  const std::vector<std::vector<std::string>> segments =
      SendTheLetter("demo-pdf-1-command-line-preview.png");
  ASSERT_FALSE(segments.empty()) << ReadWhole(LogPath());
  ExpectTheLetterIsItsPDF(segments, letter);
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1);
  const std::vector<std::vector<std::string>> visit = [&] {
    std::vector<std::vector<std::string>> found;
    for (const std::vector<std::string>& segment : segments)
      if (At(segment, 0) == "PV1") found.push_back(segment);
    return found;
  }();
  ASSERT_EQ(visit.size(), 1u) << ReadWhole(LogPath());
  const std::vector<std::string> addressee = Split(At(visit[0], 8), '^');
  EXPECT_EQ(At(addressee, 1) + " " + At(addressee, 2), "Specialist Sam") << "the addressee";
  EXPECT_EQ(At(addressee, 0), "0412345A") << "the provider number the look-up showed";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-pdf-2-command-line-sent.png"));

  // The next letter while the program runs: the second start hands it over and ends; the
  // patient is typed once the main window, brought back to the front, shows the letter.
  const std::string next = WriteLetter("Next letter.pdf");
  const QImage sent = LetterArea(FMain);
  const std::unique_ptr<TChildProcess> second = SpawnProgram({FProfile.File("Next letter.pdf")});
  EXPECT_EQ(second->Wait(WindowWaitMs()), TWaitOutcome::Ended) << "the second start hands the file over";
  EXPECT_TRUE(PollUntil(
      [&] {
        const xcb_window_t focused = FocusedTopLevel(FX, FRoot);
        return focused != 0 &&
               WindowPid(FX, focused, Atom(FX, "_NET_WM_PID")) ==
                   static_cast<std::uint32_t>(FProgram->Id()) &&
               LetterArea(focused) != sent;
      },
      20000))
      << "the handed letter in the main window";
  const std::vector<std::vector<std::string>> handed =
      SendTheLetter("demo-pdf-2-handed-over-preview.png", false, 1);
  ASSERT_FALSE(handed.empty()) << ReadWhole(LogPath());
  ExpectTheLetterIsItsPDF(handed, next);
}

// "Create new message (PDF)" in the menu of the tray's items (the menu bar's "&Halyard" where the
// desktop has no tray): the file typed into the file dialog is the letter, sent as its PDF.
TEST_F(DemoLetterGui, ALetterChosenThroughTheTrayMenuIsSentAsItsPDF) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  const std::string letter = WriteLetter("Chosen letter.pdf");
  ASSERT_TRUE(StartProgram()) << "the main window";
  TKeyboard keys(FDisplay);
  // The menu opens on "&Show Halyard"; capture is off with nothing on the clipboard; then the
  // blank message, then the PDF one.
  keys.Alt(XK_h);
  keys.Key(XK_Down);
  keys.Key(XK_Down);
  keys.Key(XK_Return);
  const xcb_window_t files = WaitForNewWindow({FMain});
  ASSERT_NE(files, 0u) << "the file dialog";
  EXPECT_TRUE(PollUntil([&] { return Painted(files); }, 10000));
  TypePath(keys, FProfile.File("Chosen letter.pdf"));
  EXPECT_TRUE(Shot("demo-pdf-3-file-dialog.png"));
  keys.Key(XK_Return);
  // The dialog gone, so that the provider list that follows is not taken for it.
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, files); }, 10000))
      << "the file dialog closes";
  const std::vector<std::vector<std::string>> segments =
      SendTheLetter("demo-pdf-4-tray-preview.png");
  ASSERT_FALSE(segments.empty()) << ReadWhole(LogPath());
  ExpectTheLetterIsItsPDF(segments, letter);
}

// The hot key over another program's window (a word processor's stand-in holding a letter):
// that window gets Ctrl+A, Ctrl+C and End, and the letter it copied comes into the main window
// without the logo's offer; sent, the double receives its text.
TEST_F(DemoLetterGui, TheHotKeyOverAnotherWindowTakesItsLetter) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  const std::unique_ptr<TChildProcess> other = LetterWindowInFront(
      "letter.txt",
      "Dear Dr Specialist,\n\nRe: Jane Citizen\n\nPlease see Jane about her knee.\n\n"
      "Kind regards,\nDr Alice Author");
  ASSERT_TRUE(other) << "the other program's window in front";
  EXPECT_TRUE(Shot("demo-letter-5-other-window.png"));
  PressTheHotKey();
  // The main window comes to the front with the letter.
  FMain = WaitForProgramFocus({});
  ASSERT_NE(FMain, 0u) << "the main window takes the letter";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-letter-6-hot-key.png"));
  const std::vector<std::vector<std::string>> segments =
      SendTheLetter("demo-letter-7-hot-key-preview.png", false, 0, "FT");
  ASSERT_FALSE(segments.empty()) << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "PID", 5, {"Citizen", "Jane"}), 1) << ReadWhole(LogPath());
  int letterLines = 0;
  for (const std::vector<std::string>& segment : segments)
    if (At(segment, 0) == "OBX" && At(segment, 2) == "FT" &&
        At(segment, 5).find("Please see Jane about her knee.") != std::string::npos)
      ++letterLines;
  EXPECT_EQ(letterLines, 1) << "the letter the other window held\n" << ReadWhole(LogPath());
  ::kill(other->Id(), SIGTERM);
  other->Wait(WindowWaitMs());
}

}  // namespace
}  // namespace halyard
