// A pathology request printed to the capture printer in the demo, on a real X display (Xvfb,
// CTest label gui): the practice-server double and the built program as two processes in a
// throwaway profile, as scripts/run.sh -demo starts them, beside a private cupsd into which
// packaging/cups/install-halyard-capture.sh installs the capture queue (the server named by its
// folders and CUPS_SERVER, nothing of the system's touched). The request, printed as a practice
// system prints one (the PDF of the made-up form the double holds the definitions of, as the
// double writes it for a person trying the demo), becomes the
// order the double receives, checked field by field, and the page comes out on the forward queue
// stamped with the order's retrieval code.
#include <QByteArray>

#include "Halyard/DemoCapturePrinter.h"
#include "support/net/PracticeCaptureForm.h"
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoCaptureGui : public TDemoRoad {
 protected:
  void SetUp() override {
    TDemoRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  }
  void StartPrinter() { StartDemoCapturePrinter(FProfile.File("runtime"), FCupsd); }
  std::unique_ptr<TCupsd> FCupsd;
};

TEST_F(DemoCaptureGui, APrintedRequestBecomesTheOrderThePracticeServerReceives) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  ASSERT_TRUE(StartProgram()) << "the main window";
  StartPrinter();
  if (HasFatalFailure()) return;
  // The receiver listens once the program has set itself up; its definitions come from the
  // practice's server with the first job.
  const std::string request = FProfile.Write("request.pdf", testnet::DemoRequestPDF());
  std::string output;
  ASSERT_EQ(FCupsd->RunTool({"/usr/bin/lp", "-d", "HalyardCapture", request}, output), 0)
      << output;
  std::vector<std::vector<std::string>> order;
  EXPECT_TRUE(PollUntil(
      [&] {
        order = KeptSegmentsStarting(ReadWhole(LogPath()), "ORM^O01");
        return !order.empty();
      },
      60000))
      << ReadWhole(LogPath()) << FCupsd->ErrorLog();
  ASSERT_FALSE(order.empty());
  EXPECT_TRUE(FCupsd->WaitForJobsDone(std::chrono::seconds(30))) << FCupsd->ErrorLog();
  const std::string log = ReadWhole(LogPath());
  const auto named = [&](const char* name) {
    std::vector<std::vector<std::string>> found;
    for (const std::vector<std::string>& segment : order)
      if (At(segment, 0) == name) found.push_back(segment);
    return found;
  };
  // The patient as the form gives her.
  const std::vector<std::vector<std::string>> pid = named("PID");
  ASSERT_EQ(pid.size(), 1u) << log;
  EXPECT_EQ(Split(At(pid[0], 5), '^')[0], "Citizen") << log;
  EXPECT_EQ(At(Split(At(pid[0], 5), '^'), 1), "Jane") << log;
  EXPECT_EQ(At(pid[0], 7).substr(0, 8), "19600201") << log;
  EXPECT_EQ(At(pid[0], 8), "F") << log;
  EXPECT_NE(At(pid[0], 19) + At(pid[0], 3), "") << "the Medicare number\n" << log;
  EXPECT_NE((At(pid[0], 19) + "|" + At(pid[0], 3)).find("2950123481"), std::string::npos) << log;
  // One new order per test, each for the requesting doctor, under one placer group.
  const std::vector<std::vector<std::string>> orc = named("ORC");
  const std::vector<std::vector<std::string>> obr = named("OBR");
  ASSERT_EQ(orc.size(), 2u) << log;
  ASSERT_EQ(obr.size(), 2u) << log;
  const std::string group = Split(At(orc[0], 4), '^')[0];
  EXPECT_FALSE(group.empty()) << log;
  const char* tests[] = {"FBE", "UEC"};
  for (std::size_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(tests[index]);
    EXPECT_EQ(At(orc[index], 1), "NW");
    EXPECT_EQ(Split(At(orc[index], 4), '^')[0], group);
    EXPECT_EQ(Split(At(orc[index], 12), '^')[0], "0487654A");
    EXPECT_EQ(At(Split(At(obr[index], 4), '^'), 1), tests[index]);
    EXPECT_EQ(Split(At(obr[index], 16), '^')[0], "0487654A");
  }
  // The clinical notes, the tests as written, and the request itself as a PDF.
  EXPECT_EQ(SegmentsHolding(order, "OBX",
                            {{2, {"FT"}},
                             {3, {"11492-6", "History and Physical Notes", "LN"}},
                             {5, {"Tired for three months"}}}),
            1)
      << log;
  EXPECT_EQ(SegmentsHolding(order, "OBX", {{2, {"FT"}}, {3, {"394838008"}}, {5, {"FBE, UEC"}}}),
            1)
      << log;
  int pdfs = 0;
  for (const std::vector<std::string>& obx : named("OBX")) {
    const std::vector<std::string> value = Split(At(obx, 5), '^');
    if (At(obx, 2) != "ED") continue;
    ++pdfs;
    EXPECT_EQ(Split(At(obx, 3), '^')[0], "PDF");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(At(value, 4))).left(5),
              QByteArray("%PDF-"));
  }
  EXPECT_EQ(pdfs, 1) << log;
  // The page goes on to the forward queue, stamped with the order's placer group.
  const std::string forwarded = FCupsd->File("spool/tmp/forward.pdf");
  EXPECT_TRUE(PollUntil([&] { return ReadWhole(forwarded).rfind("%PDF-", 0) == 0; }, 20000))
      << FCupsd->ErrorLog();
  std::string text;
  ASSERT_EQ(FCupsd->RunTool({"/usr/bin/pdftotext", forwarded, "-"}, text), 0) << text;
  EXPECT_NE(text.find(testnet::kDemoRequestTitle), std::string::npos) << text;
  EXPECT_NE(text.find(group), std::string::npos) << group << " in " << text;
  EXPECT_TRUE(Shot("demo-capture-1-sent.png"));
}

}  // namespace
}  // namespace halyard
