// A PDF letter on the main window's own road: handed in as a second copy's file is, through the
// window events that come before a person sends it (the tray's stay-on-top show, a hide, a
// show), then sent; the message carries the file's bytes in its one PDF display observation, and
// the PDF message ends with the send's outcome.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <memory>

#include <string>
#include <vector>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMain.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI_ui/PKIConfirmfrm.h"
#include "controls_ui/HL7DateEdit.h"
#include "editing/RegisterEditing.h"
#include "history_ui/editor/FEHREdit.h"
#include "logging/ebStatusManager.h"
#include "parsers/DateEditParser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

// The fields of the segments of an ER7 batch whose name is `name`.
std::vector<std::vector<std::string>> SegmentsNamed(const std::string& batch, const std::string& name) {
  std::vector<std::vector<std::string>> found;
  for (const std::string& line : ER7SegmentLines(batch)) {
    if (line.rfind(name + "|", 0) != 0) continue;
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t bar = line.find('|'); bar != std::string::npos;
         bar = line.find('|', from = bar + 1))
      fields.push_back(line.substr(from, bar - from));
    fields.push_back(line.substr(from));
    found.push_back(fields);
  }
  return found;
}

std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// Base64 as RFC 4648 writes it, for the expected observation value.
std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t at = 0;
  for (; at + 2 < bytes.size(); at += 3) {
    const unsigned value = (static_cast<unsigned char>(bytes[at]) << 16) |
                           (static_cast<unsigned char>(bytes[at + 1]) << 8) |
                           static_cast<unsigned char>(bytes[at + 2]);
    for (int shift : {18, 12, 6, 0}) text += kAlphabet[(value >> shift) & 63];
  }
  if (at + 1 == bytes.size()) {
    const unsigned value = static_cast<unsigned char>(bytes[at]) << 16;
    text += kAlphabet[(value >> 18) & 63];
    text += kAlphabet[(value >> 12) & 63];
    text += "==";
  } else if (at + 2 == bytes.size()) {
    const unsigned value = (static_cast<unsigned char>(bytes[at]) << 16) |
                           (static_cast<unsigned char>(bytes[at + 1]) << 8);
    for (int shift : {18, 12, 6}) text += kAlphabet[(value >> shift) & 63];
    text += "=";
  }
  return text;
}

// The window with its checks' box answered: the send goes on when nothing fails.
class TCheckedWindow : public TfrmHalyard {
 public:
  using TfrmHalyard::TfrmHalyard;
  void SetupEnvironment() override {}
  bool CanProceed(const std::vector<std::string>& errors) override {
    Failed.insert(Failed.end(), errors.begin(), errors.end());
    return errors.empty();
  }
  std::vector<std::string> Failed;
};

class MainWindowPDFTest : public TTolvaneTest {
 protected:
  void SetUp() override {
    TTolvaneTest::SetUp();
    EnsureApplication();
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    SetCmdLineParams(std::vector<std::string>{});
    RegisterEditing();
    RegisterDateEditParser();
    // Sent unsigned, as the practice allows: the signature is the token tests' road.
    GetPKIConfig()->SetPKI_Sign_Referrals(false);
    GetPKIConfig()->SetPKI_SignMessages(false);
  }
  void TearDown() override {
    ReleasePKIGlobals();
    RunningTestFramework().FStatusManager = nullptr;
    TTolvaneTest::TearDown();
  }
  // A server with the practice's provider chosen and a token, as the window asks before a PDF
  // message.
  void ChooseServer(TfrmHalyard& window) {
    AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "0123456A^Citizen^Jane", "", ""});
    AnswerDiscovery();
    window.Presenter().ServerChoice().SetOwnAddressCheck([](IServerDiscovery&) { return true; });
    window.Presenter().ServerChoice().SetTokenSetup([](bool) { return true; });
  }
  static TMainWindowHost Host() {
    TMainWindowHost host;
    host.TrayAvailable = false;
    return host;
  }
  ScopedFolder FFolder{"main-window-pdf"};
};

TEST_F(MainWindowPDFTest, AHandedInPDFOutlivesTheWindowsEventsAndIsSentAsItsBytesOnce) {
  // Bytes a text road would change: a zero, high bytes, line ends of both kinds.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\r\n1 0 obj << /Type /Catalog >> endobj\n";
  pdf += std::string("\0\x01\xFF\xFE|^~\\&", 9);
  pdf += "\n%%EOF\n";
  FFolder.Write("Halyard letter.pdf", pdf);

  TCheckedWindow window(Host());
  ChooseServer(window);
  std::vector<std::string> dialogs;
  window.SetDialogAnswerer([&](TSendDialogKind, const std::string& text, TSendDialogButtons) {
    dialogs.push_back(text);
    return true;
  });
  std::vector<std::string> previewed;
  window.SetPreviewAnswerer([&](const std::string& batch) {
    previewed.push_back(batch);
    return true;
  });
  std::vector<std::string> sent;
  TSendCompleteNotify outcome;
  window.Send().SetStarter([&](const std::string& batch, TSendCompleteNotify callback) {
    sent.push_back(batch);
    outcome = std::move(callback);
    return true;
  });

  // As the tray form hands in a second copy's file: the message, then the window on top.
  window.SetupForPDFMessage(FFolder.File("Halyard letter.pdf"));
  ASSERT_TRUE(window.PDFSending()) << (dialogs.empty() ? "" : dialogs.front());
  window.ShowWindow(true);
  QApplication::processEvents();
  EXPECT_TRUE(window.PDFSending()) << "the stay-on-top change keeps the PDF message";
  window.hide();
  QApplication::processEvents();
  window.ShowWindow(false);
  QApplication::processEvents();
  ASSERT_TRUE(window.PDFSending()) << "a hide and a show keep it";
  EXPECT_EQ(window.AttachedPDF().Bytes, pdf);

  window.edSurname->setText(QStringLiteral("Citizen"));
  window.edGivenname->setText(QStringLiteral("Jane"));
  window.edDOB->setText(QStringLiteral("01/02/1960"));
  window.SetReferTo("0412345B^Specialist^Sam");
  // A complete document sends itself; the send button would be the second.
  if (sent.empty()) window.ActionByName("ActSend")->trigger();
  ASSERT_EQ(sent.size(), 1u) << (window.Failed.empty() ? std::string() : window.Failed.front())
                             << (dialogs.empty() ? "" : dialogs.front());
  ASSERT_EQ(previewed.size(), 1u);

  for (const std::string* batch : {&previewed[0], &sent[0]}) {
    const std::vector<std::vector<std::string>> obx = SegmentsNamed(*batch, "OBX");
    ASSERT_EQ(obx.size(), 1u) << "the PDF is the letter's only observation\n" << *batch;
    EXPECT_EQ(Field(obx[0], 2), "ED");
    EXPECT_EQ(Field(obx[0], 3), "PDF^Display in PDF Format^AUSPDI");
    const std::string value = Field(obx[0], 5);
    const std::size_t type = value.find('^');
    ASSERT_NE(type, std::string::npos) << value;
    // Type "AP" (other application data) and subtype "PDF" as the HL7 table writes the
    // editing model's attachment, not the MIME pair the display modifiers write.
    EXPECT_EQ(value.substr(type), "^AP^PDF^Base64^" + Base64(pdf));
    EXPECT_EQ(Field(obx[0], 11), "F");
    EXPECT_EQ(batch->find("PDF document:"), std::string::npos) << "no placeholder line";
  }
  EXPECT_TRUE(window.PDFSending()) << "the PDF message lasts until the send's outcome";

  outcome(true, "");
  QApplication::processEvents();
  EXPECT_FALSE(window.PDFSending()) << "a sent PDF message ends";
  EXPECT_TRUE(window.AttachedPDF().Empty());
  EXPECT_TRUE(window.edSurname->text().isEmpty());
}

// A PDF handed in brings the window up kept on top, as the tray form shows it; what it opens
// afterwards belongs to it (the health record, the token wait), so that a window manager keeps
// those over it: a window of their own would stay under it.
TEST_F(MainWindowPDFTest, AfterAHandInTheWindowIsOnTopAndWhatItOpensBelongsToIt) {
  FFolder.Write("letter.pdf", "%PDF-1.4\n%%EOF\n");
  TCheckedWindow window(Host());
  ChooseServer(window);
  window.SetDialogAnswerer([](TSendDialogKind, const std::string&, TSendDialogButtons) { return true; });
  // The last message's outcome is not this one's.
  Framework()->StatusManager()->SetStatusText("Message sent successfully", 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.OtherStatusPane->text().isEmpty(); }, 2000));
  window.SetupForPDFMessage(FFolder.File("letter.pdf"));
  ASSERT_TRUE(window.PDFSending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.OtherStatusPane->text().isEmpty(); }, 2000))
      << "the status line clears for the PDF message";
  window.ShowWindow(true);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  std::unique_ptr<TfrmEHREdit> record(TfrmEHREdit::CreateEditor(true));
  ASSERT_NE(record->windowHandle(), nullptr);
  EXPECT_EQ(record->windowHandle()->transientParent(), window.windowHandle())
      << "the health record";
  record.reset();

  QWindow* waitOwner = nullptr;
  QTimer::singleShot(0, [&] {
    if (QWidget* wait = QApplication::activeModalWidget()) {
      if (QWindow* handle = wait->windowHandle()) waitOwner = handle->transientParent();
      wait->close();
    }
  });
  TfrmPKIConfirm::WaitForToken();
  EXPECT_EQ(waitOwner, window.windowHandle()) << "the token wait";
}

// A failed send gives the PDF back to be sent again; another message is the person's discarding
// of it.
TEST_F(MainWindowPDFTest, AFailedSendKeepsThePDFAndANewMessageDiscardsIt) {
  FFolder.Write("letter.pdf", "%PDF-1.4\n%%EOF\n");
  TCheckedWindow window(Host());
  ChooseServer(window);
  window.SetDialogAnswerer([](TSendDialogKind, const std::string&, TSendDialogButtons) {
    return false;
  });
  window.SetPreviewAnswerer([](const std::string&) { return true; });
  TSendCompleteNotify outcome;
  int sends = 0;
  window.Send().SetStarter([&](const std::string&, TSendCompleteNotify callback) {
    ++sends;
    outcome = std::move(callback);
    return true;
  });
  window.SetupForPDFMessage(FFolder.File("letter.pdf"));
  ASSERT_TRUE(window.PDFSending());
  window.edSurname->setText(QStringLiteral("Citizen"));
  window.edGivenname->setText(QStringLiteral("Jane"));
  window.edDOB->setText(QStringLiteral("01/02/1960"));
  window.SetReferTo("0412345B^Specialist^Sam");
  if (sends == 0) window.ActionByName("ActSend")->trigger();
  ASSERT_EQ(sends, 1);
  outcome(false, "Connection refused");
  QApplication::processEvents();
  EXPECT_TRUE(window.PDFSending()) << "the failed PDF is there to be sent again";
  window.ActionByName("ActSend")->trigger();
  EXPECT_EQ(sends, 2) << "and is sent again";
  outcome(false, "Connection refused");
  QApplication::processEvents();

  window.ActionByName("actNewMessage")->trigger();
  EXPECT_FALSE(window.PDFSending()) << "a new message discards the PDF";
  EXPECT_TRUE(window.WPRichText1->toPlainText().isEmpty());
}

}  // namespace
}  // namespace halyard
