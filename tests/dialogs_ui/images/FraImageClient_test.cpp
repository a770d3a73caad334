// The image client offscreen against a loopback image server: the filter cascade keeps or moves
// selections, the procedure list and its last row's thumbnails, the ticked images in numeric
// order, OK's report mark, the thumbnail rows, settings, and the small windows around it (host
// entry, server chooser, column chooser, preview).
#include "dialogs_ui/images/FraImageClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <filesystem>

#include "controls_ui/UebControlState.h"
#include "dialogs_ui/images/FGetHost.h"
#include "dialogs_ui/images/FImageCapture.h"
#include "dialogs_ui/images/FServerDiscoveryChooser.h"
#include "dialogs_ui/images/ImageClientModel.h"
#include "dialogs_ui/images/fSetLIstViewColumns.h"
#include "images/ImageServerTestSupport.h"
#include "support/TestHelpers.h"
#include "support/net/UdpResponder.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

class ImageClientFrameTest : public ImageServerTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    ImageServerTest::SetUp();
  }
  std::unique_ptr<TebImageClientFrame> Make() {
    auto frame = std::make_unique<TebImageClientFrame>();
    frame->SetHost("127.0.0.1");
    frame->SetPort(Server.Port());
    frame->SetebControlState(&State);
    frame->resize(900, 700);
    // The viewer asks for its images once it lays the thumbnails out.
    frame->show();
    return frame;
  }
  // Lets the queued downloads arrive.
  static bool WaitForImages(TebImageClientFrame& frame, std::size_t count) {
    return WaitUntil(
        [&] {
          QApplication::processEvents();
          return frame.ImagesReceived() >= count;
        },
        TestTimeouts::Long());
  }
  std::vector<std::string> RequestsFor(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& target : Targets())
      if (target.rfind("/rest/images/" + name, 0) == 0) found.push_back(target);
    return found;
  }
  TebControlState State;
};

TEST_F(ImageClientFrameTest, InitFillsTheCascadeAndShowsTheLastProceduresImages) {
  TMessageBoxCapture boxes;
  User->Set("IMAGECLIENT", "Room", "R1");
  auto frame = Make();
  frame->init();
  EXPECT_EQ(frame->Rooms()->count(), 3);
  EXPECT_EQ(frame->Rooms()->currentText().toStdString(), "R1");
  EXPECT_EQ(frame->ExamDates()->itemText(0).toStdString(), "TODAY");
  EXPECT_EQ(frame->ExamDates()->itemText(2).toStdString(), "03/03/2024");
  EXPECT_EQ(frame->ProcedureList()->model()->rowCount(), 2);
  EXPECT_EQ(frame->ProcedureList()->currentIndex().row(), 1);
  EXPECT_EQ(frame->ShownIdentifiers(), (std::vector<std::string>{"100", "9", "10"}));
  ASSERT_TRUE(WaitForImages(*frame, 3));
  const std::vector<std::string> files = RequestsFor("imagefile");
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 3u);
  EXPECT_EQ(frame->ImagesReceived(), 3u);
  EXPECT_EQ(RequestsFor("imagelist").back(), "/rest/images/imagelist?ProcedureID=12")
      << ::testing::PrintToString(Targets());
  EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? "" : boxes.Shown()[0].second);
  EXPECT_EQ(State.FetchCount(), 0);
  EXPECT_TRUE(frame->Rooms()->isEnabled());

  TRef<IHL7ImageList> images = frame->HL7ImageList();
  ASSERT_EQ(images->Count(), 3);
  EXPECT_EQ(images->GetHL7Image(0)->GetImage(),
            std::vector<std::uint8_t>(Images[0].begin(), Images[0].end()));  // 9 % 3
  EXPECT_EQ(images->GetHL7Image(2)->GetImage(),
            std::vector<std::uint8_t>(Images[1].begin(), Images[1].end()));  // 100 % 3
  frame->CheckAll(false);
  EXPECT_EQ(frame->HL7ImageList()->Count(), 0);
  frame->CheckAll(true);
  EXPECT_EQ(frame->TickedIdentifiers(), (std::set<std::string>{"9", "10", "100"}));

  bool ok = false;
  frame->SetOnOK([&] { ok = true; });
  frame->PressOK();
  EXPECT_TRUE(ok);
  EXPECT_EQ(RequestsFor("reportrecord").back(), "/rest/images/reportrecord?ID=12");
}

TEST_F(ImageClientFrameTest, ServerSelectionKeptMovedOrCleared) {
  auto frame = Make();
  frame->init();
  frame->Doctors()->setCurrentIndex(1);  // "BROWN", the cascade runs from the doctors on
  Server.On("GET", "/rest/images/doctors", {net::THttpReply::Text(200, "OK", "ALL,BROWN,GREY")});
  frame->RefreshRooms();
  EXPECT_EQ(frame->Doctors()->currentText().toStdString(), "BROWN");
  Server.On("GET", "/rest/images/doctors", {net::THttpReply::Text(200, "OK", "GREY,WHITE")});
  frame->RefreshRooms();
  EXPECT_EQ(frame->Doctors()->currentText().toStdString(), "GREY");
  Server.On("GET", "/rest/images/doctors", {net::THttpReply::Text(200, "OK", "")});
  frame->RefreshRooms();
  EXPECT_EQ(frame->Doctors()->currentIndex(), -1);
  EXPECT_EQ(RequestsFor("procedurelist").back(),
            "/rest/images/procedurelist/xml?Room=ALL&Doctor=&MedicalProcedure=ALL&Reported=ALL"
            "&ExamDate=TODAY");
}

TEST_F(ImageClientFrameTest, FailuresAreShownAndTheControlsComeBack) {
  TMessageBoxCapture boxes;
  Server.On("GET", "/rest/images/examdates", {net::THttpReply::Text(200, "OK", "2024/3")});
  auto frame = Make();
  frame->init();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second.rfind("INITIALIZATION PROBLEM\r", 0), 0u);
  EXPECT_EQ(State.FetchCount(), 0);
  EXPECT_TRUE(frame->Doctors()->isEnabled());

  Server.On("GET", "/rest/images/examdates", {net::THttpReply::Text(200, "OK", "ALL")});
  Server.On("GET", "/rest/images/procedurelist/xml",
            {net::THttpReply::Text(200, "OK", "<Response/>")});
  frame->RefreshProcedureList();
  EXPECT_EQ(frame->ProcedureList()->model()->rowCount(), 0);
  EXPECT_TRUE(frame->ShownIdentifiers().empty());
  bool ok = false;
  frame->SetOnOK([&] { ok = true; });
  frame->PressOK();
  EXPECT_TRUE(ok);
  EXPECT_EQ(RequestsFor("reportrecord").back(), "/rest/images/reportrecord?ID=");
}

TEST_F(ImageClientFrameTest, CancelWhileDownloadingLeavesTheFrameUntouched) {
  Server.OnRequest("GET", "/rest/images/imagefile", [this](const net::THttpRequest&) {
    auto reply = net::THttpReply::Text(200, "OK", Images[0], "image/jpeg");
    reply.HeadDelayMs = 300;
    return reply;
  });
  auto frame = Make();
  bool cancelled = false;
  frame->SetOnCancel([&] { cancelled = true; });
  frame->init();
  // Cancel once the first thumbnails are on their way.
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return !RequestsFor("imagefile").empty();
  }));
  frame->PressCancel();
  EXPECT_TRUE(cancelled);
  for (int round = 0; round < 20; ++round) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(frame->ImagesReceived(), 0u);
  frame.reset();  // late downloads after the frame is gone touch nothing either
  for (int round = 0; round < 10; ++round) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST_F(ImageClientFrameTest, SettingsSavedWhenTheFrameGoes) {
  {
    auto frame = Make();
    frame->init();
    frame->SetImageSize(300);
    frame->ProcedureList()->setColumnHidden(1, true);
  }
  EXPECT_EQ(User->ReadString("IMAGECLIENT", "ImageWidth", ""), "300");
  EXPECT_EQ(User->ReadString("IMAGECLIENT", "Status", ""), "ALL");
  EXPECT_EQ(User->ReadString("IMAGECLIENT", "ColumnVisibility", "").substr(0, 11), "False,False");
}

TEST_F(ImageClientFrameTest, NoServerFoundSaysSoAfterPlacingTheWindowForFirstUse) {
  TMessageBoxCapture boxes;
  testnet::TUdpResponder silent({}, std::chrono::milliseconds(5000));
  auto* discoverer = dynamic_cast<TebImageServerDiscoverer*>(ImageServerDiscoverer().get());
  ASSERT_NE(discoverer, nullptr);
  const int port = silent.Port();
  discoverer->SetClientFactory([port](int, const std::string& key) {
    auto client = MakeRef<TebDiscoveryClient>(port, key);
    client->SetTargets([] { return std::vector<std::string>{"127.0.0.1"}; });
    return TRef<IebDiscoveryClient>(client);
  });
  discoverer->SetDiscoveryKey("image-key-13c");
  discoverer->SetServer(nullptr);
  {
    TfrmQDImageClient dialog;
    EXPECT_FALSE(dialog.LookforImageServer());
    // The first use's place, 10 pixels in and as wide as the screen less 20, within the screen
    // with the frame's room around it: the title bar on the screen, the sides inside.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dialog.geometry(), QRect(screen.left() + kWindowFrameRoom / 2,
                                       screen.top() + kWindowTitleRoom,
                                       screen.width() - kWindowFrameRoom, screen.height() - 100));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Image Client ");
    EXPECT_EQ(dialog.Frame(), nullptr);
  }
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "No image servers found on the network");
  EXPECT_FALSE(TfrmQDImageClient::Execute(MakeRef<THL7ImageList>()));
  discoverer->SetClientFactory(nullptr);
}

TEST(ImageClientThumbnails, RowsHoldWhatFitsAndEveryImageStartsTicked) {
  const std::vector<std::string> ids{"1", "2", "3", "4", "5"};
  const std::string html = BuildThumbnailHTML("http://h:1/rest/images/", ids, 150, 700);
  // 165 × 4 = 660 exceeds 700 - 55: three a row.
  std::size_t rows = 0;
  for (std::size_t at = html.find("</TR><TR>"); at != std::string::npos;
       at = html.find("</TR><TR>", at + 1))
    ++rows;
  EXPECT_EQ(rows, 1u);
  EXPECT_LT(html.find("ID=3\""), html.find("</TR><TR>"));
  EXPECT_GT(html.find("ID=4\""), html.find("</TR><TR>"));
  EXPECT_EQ(html.rfind("<Table border = 0><TR>", 0), 0u);
  EXPECT_NE(
      html.find("src=\"http://h:1/rest/images/imagefile?ID=2\"  width=\"150\" height=\"150\""),
      std::string::npos);
  EXPECT_NE(html.find("name=\"chk5\" CHECKED OnClick=\"display\"/> Select"), std::string::npos);
  const std::string unticked = BuildThumbnailHTML("b/", {"7"}, 150, 700, {"7"});
  EXPECT_EQ(unticked.find("CHECKED"), std::string::npos);
}

TEST(ImageClientSettingsLists, VisibilityAndWidthsPadAndSkip) {
  EXPECT_EQ(ReadColumnVisibility("False,True", 4), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(ReadColumnVisibility("False,False,False,False,True,True,False,False,False,True,x", 3),
            (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ReadColumnWidths("6,x,-3,12,99", 4), (std::vector<int>{6, 0, 0, 12}));
  EXPECT_EQ(WriteColumnVisibility({true, false}), "True,False");
  EXPECT_EQ(WriteColumnWidths({6, 11}), "6,11");
}

TEST(ImageClientSmallWindows, HostEntryChecksItsFields) {
  EnsureApplication();
  TfrmHostIP dialog;
  dialog.Fill("10.0.0.1", -1);
  EXPECT_EQ(dialog.PortEdit()->text().toStdString(), "");
  EXPECT_FALSE(dialog.OKEnabled());
  const struct {
    const char* IP;
    const char* Port;
    bool OK;
  } cases[] = {{" 10.1. 2.3 ", "8080", true},
               {"10.1.2.3", "80a", false},
               {"", "80", false},
               {"10.1.2.3", " ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    dialog.IPEdit()->setText(c.IP);
    dialog.PortEdit()->setText(c.Port);
    EXPECT_EQ(dialog.OKEnabled(), c.OK);
  }
  dialog.IPEdit()->setText(" 10.1. 2.3 ");
  dialog.PortEdit()->setText(" 8080 ");
  EXPECT_EQ(dialog.Host(), "10.1.2.3");
  EXPECT_EQ(dialog.Port(), 8080);
  dialog.Fill("h", 81);
  EXPECT_EQ(dialog.PortEdit()->text().toStdString(), "81");
}

TEST(ImageClientSmallWindows, ChooserRowsAndRememberBox) {
  EnsureApplication();
  TfrmServerDiscoveryChooser chooser;
  EXPECT_TRUE(chooser.RememberChoice());
  chooser.Fill({{"Imaging", "10.0.0.2", "8080"}, {"10.0.0.3", "--", "81"}});
  EXPECT_EQ(chooser.Index(), 0);
  ASSERT_EQ(chooser.Servers()->topLevelItemCount(), 2);
  EXPECT_EQ(chooser.Servers()->topLevelItem(1)->text(1).toStdString(), "--");
  chooser.SetRememberChoice(false);
  EXPECT_FALSE(chooser.Remember());
}

TEST(ImageClientSmallWindows, ColumnChooserActsOnTheColumnsItLists) {
  EnsureApplication();
  QStandardItemModel model(0, 4);
  model.setHorizontalHeaderLabels({"Name", "", "Date", "Status"});
  QTableView view;
  view.setModel(&model);
  QHeaderView& header = *view.horizontalHeader();
  header.resizeSection(2, 120);
  TfrmColumnAdjuster chooser;
  chooser.Fill(header);
  ASSERT_EQ(chooser.Columns()->count(), 3);
  EXPECT_EQ(chooser.Columns()->item(1)->text().toStdString(), "Date");
  chooser.Columns()->item(1)->setCheckState(Qt::Unchecked);
  chooser.Apply(header);
  EXPECT_TRUE(header.isSectionHidden(2));
  EXPECT_FALSE(header.isSectionHidden(1));
  chooser.Fill(header);
  EXPECT_EQ(chooser.Columns()->item(1)->checkState(), Qt::Unchecked);
  chooser.CheckAll(true);
  chooser.Apply(header);
  EXPECT_FALSE(header.isSectionHidden(2));
  EXPECT_EQ(header.sectionSize(2), kRestoredColumnWidth);
  chooser.CheckAll(false);
  EXPECT_EQ(chooser.Columns()->item(0)->checkState(), Qt::Unchecked);
}

TEST(ImageClientSmallWindows, PreviewSizesToItsFirstPicture) {
  EnsureApplication();
  TfrmImageViewer viewer;
  QImage first(640, 480, QImage::Format_RGB32);
  first.fill(Qt::darkCyan);
  viewer.ShowImage(first, true);
  EXPECT_EQ(viewer.size(), QSize(650, 490));
  // At 10, 10, moved just far enough for the frame's room: the title bar on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(viewer.geometry().topLeft(),
            QPoint(std::max(10, screen.left() + kWindowFrameRoom / 2),
                   std::max(10, screen.top() + kWindowTitleRoom)));
  viewer.ShowImage(QImage(100, 100, QImage::Format_RGB32), false);
  EXPECT_EQ(viewer.size(), QSize(650, 490));
  viewer.close();
}

TEST(ImageClientSmallWindows, PreviewOfAFileListsItsInformation) {
  EnsureApplication();
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::darkYellow);
  picture.setText("Description", "Knee,Left");
  const std::string path =
      (std::filesystem::temp_directory_path() / "image_viewer_info.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  TfrmImageViewer viewer;
  viewer.ShowImage(path, true);
  std::vector<std::string> lines;
  for (int row = 0; row < viewer.Info()->count(); ++row)
    lines.push_back(viewer.Info()->item(row)->text().toStdString());
  EXPECT_EQ(lines, (std::vector<std::string>{"Knee", "Left", "DateTime=", "FileName=" + path}));
  EXPECT_EQ(viewer.size(), QSize(210, 100 + viewer.Info()->maximumHeight() + 10));
  viewer.close();
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace halyard
