// The capture printer end to end: a private cupsd with the built backend and PPD, a file queue
// "Forward", and the receiver of this test. What is printed reaches the receiver as PDF and comes
// out on "Forward" whole; with no receiver it comes out unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "capture/CaptureTestPDF.h"
#include "capture/QdPrnHalyardServer.h"
#include "core/Streams.h"
#include "support/Cupsd.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Two pages of PostScript, each saying "Page <n>".
constexpr const char* kEndToEndPostScript =
    "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n"
    "%%Page: 1 1\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page 1) show showpage\n"
    "%%Page: 2 2\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page 2) show showpage\n"
    "%%EOF\n";

class CaptureEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
    FTarget = "end-to-end-" + std::to_string(::getpid());
    FCupsd = std::make_unique<TCupsd>(
        std::vector<std::pair<std::string, std::string>>{
            {"halyard-capture", HALYARD_CAPTURE_BACKEND}},
        std::vector<std::string>{"HALYARD_CAPTURE_TARGET=" + FTarget});
    std::string output;
    // The forward queue takes PDF as it comes too (a queue without a driver prints nothing on a
    // file device), and writes it into a file.
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Forward", "-E", "-v",
                               "file://" + ForwardFile(), "-P", HALYARD_CAPTURE_PPD},
                              output),
              0)
        << output;
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-p", "HalyardCapture", "-E", "-v",
                               "halyard-capture:/?forward=Forward", "-P", HALYARD_CAPTURE_PPD},
                              output),
              0)
        << output;
    TPrintTargetEvents events;
    events.OnReceivedSpoolStreamEvent = [this](TStream& stream) {
      std::string head(5, '\0');
      stream.SetPosition(0);
      head.resize(static_cast<std::size_t>(stream.Read(head.data(), 5)));
      std::lock_guard<std::mutex> guard(FLock);
      FReceived.push_back(head);
    };
    // No definitions and no mapper: every page passes through.
    FReceiver = MakeRef<TQdPrnTargetServer>(nullptr, nullptr);
    FReceiver->SetEvents(events);
    FReceiver->Start(FTarget);
  }

  void TearDown() override {
    if (FReceiver) FReceiver->StopPrintReceiver();
  }

  std::string ForwardFile() const { return FCupsd->File("spool/tmp/forward.pdf"); }

  // Prints `content` on the capture queue and gives what came out on "Forward".
  std::string Print(const std::string& fileName, const std::string& content) {
    const std::string path = FCupsd->File(fileName);
    std::ofstream(path, std::ios::binary) << content;
    ::unlink(ForwardFile().c_str());
    std::string output;
    EXPECT_EQ(FCupsd->RunTool({"/usr/bin/lp", "-d", "HalyardCapture", path}, output), 0) << output;
    EXPECT_TRUE(FCupsd->WaitForJobsDone(TestTimeouts::Long() * 3)) << FCupsd->ErrorLog();
    EXPECT_TRUE(WaitUntil([&] { return !ReadForward().empty(); }, TestTimeouts::Long()));
    return ReadForward();
  }

  std::string ReadForward() {
    std::ifstream in(ForwardFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string Tool(const std::vector<std::string>& argv) {
    std::string output;
    EXPECT_EQ(FCupsd->RunTool(argv, output), 0) << output;
    return output;
  }

  void ExpectTwoPages() {
    const std::string info = Tool({"/usr/bin/pdfinfo", ForwardFile()});
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
    const std::string text = Tool({"/usr/bin/pdftotext", ForwardFile(), "-"});
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
  }

  std::string FTarget;
  std::unique_ptr<TCupsd> FCupsd;
  TRef<TQdPrnTargetServer> FReceiver;
  std::mutex FLock;
  std::vector<std::string> FReceived;
};

TEST_F(CaptureEndToEnd, PrintedDocumentsReachTheReceiverAsPDFAndComeOutWhole) {
  struct Case {
    const char* File;
    std::string Content;
  };
  const std::vector<Case> cases = {{"two-pages.pdf", CaptureTestPDF(2)},
                                   {"two-pages.ps", kEndToEndPostScript}};
  std::size_t jobs = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.File);
    const std::string forwarded = Print(test.File, test.Content);
    ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
    ExpectTwoPages();
    std::lock_guard<std::mutex> guard(FLock);
    ASSERT_EQ(FReceived.size(), ++jobs) << FCupsd->ErrorLog();
    EXPECT_EQ(FReceived.back(), "%PDF-");
  }
  EXPECT_EQ(FCupsd->ErrorLog().find("forwarded unchanged"), std::string::npos);
}

TEST_F(CaptureEndToEnd, WithoutAReceiverTheJobIsForwardedUnchanged) {
  FReceiver->StopPrintReceiver();
  const std::string forwarded = Print("two-pages.pdf", CaptureTestPDF(2));
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  ExpectTwoPages();
  EXPECT_NE(FCupsd->ErrorLog().find("Halyard capture: forwarded unchanged ("),
            std::string::npos);
  EXPECT_TRUE(FReceived.empty());
}

}  // namespace
}  // namespace halyard
