// The CMI display manager offscreen against the fake drug server: the pack's codes, the choice of
// leaflets, PDF leaflets to the viewer, and HTML leaflets with their pictures into the preview.
#include "medication_ui/UCMIDisplayManager.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "HelpFormTestSupport.h"
#include "config/ConfigObjects.h"
#include "config/PrintingConfig.h"
#include "htmlview_ui/HTMLViewTestSupport.h"
#include "medication/URxLookups.h"
#include "medication/URxPackList.h"
#include "medication/URxPack.h"
#include "medication/ebMimsCache.h"
#include "platform/ChildProcess.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Checks the CMI display manager at three levels: the codes read from hand-built packs, the pixels
// drawn for a leaflet, and whole runs through Execute, ShowCMI and ShowPage. In the whole runs
// CMIManagerTest replaces the windows, the viewer and the printer by hooks that record what they
// were given. Picture requests wait in a TLateRequests until a test calls Deliver, so a test
// chooses whether a reply comes during the manager's wait. Rows for the server and the values the
// hooks return have to be set before the run that uses them.
TRef<IRxPack> PackWithMappings(const std::vector<std::pair<std::string, std::string>>& codes) {
  auto pack = MakeRef<TRxPack>();
  auto mappings = MakeRef<TRxCodeMappings>();
  for (const auto& [type, value] : codes) {
    auto item = MakeRef<TRxCodeMappingItem>();
    item->SetCodeType(type);
    item->SetCodeValue(value);
    mappings->AddUnique(item);
  }
  pack->SetMappings(mappings);
  return pack;
}

TEST(CMIDisplayManager, ThePacksFirstPKMappingGivesProductAndForm) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> codes;
    bool found;
    const char* prodCode;
    const char* formCode;
  };
  // The type is matched without regard to case, and mappings of another type are passed over. The
  // value is split at its colons: "1234:56:789" gives 1234 and 56 and drops the rest, while "1234"
  // gives an empty form code.
  const Case cases[] = {
      {{{"PK", "1234:56"}}, true, "1234", "56"},
      {{{"pk", "1234:56:789"}}, true, "1234", "56"},
      {{{"PK", "1234"}}, true, "1234", ""},
      {{{"AMT", "9:9"}, {"PK", "77:8"}}, true, "77", "8"},
      {{{"AMT", "9:9"}}, false, "", ""},
      {{}, false, "", ""},
  };
  for (const Case& c : cases) {
    // Both start with a value no case expects, which shows that a pack without a PK mapping
    // empties them and does not just leave them alone.
    std::string prodCode = "old";
    std::string formCode = "old";
    EXPECT_EQ(TCMIDisplayManager::PackCodes(PackWithMappings(c.codes), prodCode, formCode),
              c.found);
    EXPECT_EQ(prodCode, c.prodCode);
    EXPECT_EQ(formCode, c.formCode);
  }
  std::string prodCode;
  std::string formCode;
  // A null pack is answered like one without the mapping, with false and no exception.
  EXPECT_FALSE(TCMIDisplayManager::PackCodes(nullptr, prodCode, formCode));
}

// The server's leaflet goes through the viewer's gate: its script is gone, and its pictures come
// only from the pictures the manager fetched, never from a file the page names.
TEST(CMIPreviewPages, TheLeafletsPicturesComeOnlyFromItsFetchedPictures) {
  EnsureApplication();
  const auto png = [](QColor colour) { return TestPNGBytes(40, 40, colour); };
  // The process id in the name keeps test programs that run at the same time from sharing the
  // file.
  const std::string local =
      (std::filesystem::temp_directory_path() / ("cmi_local_" + std::to_string(::getpid()) + ".png"))
          .string();
  {
    const QByteArray red = png(Qt::red);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the page is drawn.
    std::ofstream(local, std::ios::binary).write(red.constData(), red.size());
  }
  // The local file is named twice, as a plain path and as a file URL, and both would draw red. The
  // third picture is blue and is found by its name, which must equal the key in `pictures`
  // including the backslash.
  const std::string html =
      "<html><body><script>document.write('x')</script>"
      "<p><img src=\"" + local + "\" width=\"200\" height=\"200\"></p>"
      "<p><img src=\"file://" + local + "\" width=\"200\" height=\"200\"></p>"
      "<p><img src=\"ImagePath\\C12.gif\" width=\"200\" height=\"200\"></p></body></html>";
  const TCMIPictures pictures{{"ImagePath\\C12.gif", png(Qt::blue)}};
  const TRef<IHTMLPagedDocument> pages = CMIPreviewPages(html, pictures);
  ASSERT_GE(pages->PageCount(), 1);
  int red = 0;
  int blue = 0;
  for (std::int32_t page = 0; page < pages->PageCount(); ++page) {
    const THTMLBitmap bitmap = pages->RenderPage(page, kHTMLPrintWidth);
    for (const std::uint32_t pixel : bitmap.Pixels) {
      const QColor colour = QColor::fromRgb(pixel);
      // A pixel counts only when one channel is above 200 and the other two are below 60, so text,
      // background and blended edges count for neither colour.
      if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60) ++red;
      if (colour.blue() > 200 && colour.red() < 60 && colour.green() < 60) ++blue;
    }
  }
  std::filesystem::remove(local);
  EXPECT_EQ(red, 0) << "a local file was drawn";
  EXPECT_GT(blue, 0) << "the fetched picture was not drawn";
}

// The hooks capture the fixture and read Choice, PreviewPrinter and OpenFails when they are
// called, so a test may change these after Make. What they record stays until the test clears it,
// also across several managers.
class CMIManagerTest : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    EnsureApplication();
    Parent = std::make_unique<QWidget>();
    MimsDiskCache();
  }
  void TearDown() override {
    // The manager was given the parent as a plain pointer, so it is let go first. The framework
    // config is released too, since a test may have set its CMI printer.
    Manager = nullptr;
    Parent.reset();
    ReleaseFrameworkConfig();
    TDrugServerTest::TearDown();
  }
  // Each call gives a new manager, whose picture counts start at 0. The form code is left empty,
  // and the managers of one test share Requests.
  TRef<TCMIDisplayManager> Make(const std::string& prodCode) {
    Manager = MakeRef<TCMIDisplayManager>(Parent.get(), prodCode, "", Requests);
    TCMIDisplayHooks& hooks = Manager->Hooks();
    hooks.Message = [this](const std::string& text) { Said.push_back("message:" + text); };
    hooks.Error = [this](const std::string& text) { Said.push_back("error:" + text); };
    hooks.Choose = [this](const TStringList& lines, const std::string& caption) {
      Said.push_back("choose:" + caption);
      for (int index = 0; index < lines.Count(); ++index) Said.push_back(lines[index]);
      return Choice;
    };
    // The file is read and removed before OpenFails may throw, so a test of a failing viewer
    // leaves no file behind and can still look at Opened.
    hooks.OpenDocument = [this](const std::string& file) {
      std::ifstream in(file, std::ios::binary);
      Opened = std::string(std::istreambuf_iterator<char>(in), {});
      in.close();
      std::filesystem::remove(file);
      if (OpenFails) OpenFails(file);
    };
    // Keeps the page and its pictures for the test, and reports PreviewPrinter as the printer
    // picked in the window.
    hooks.Preview = [this](const std::string& html, const TCMIPictures& pictures, int& chosen) {
      Previewed = html;
      Pictures = pictures;
      chosen = PreviewPrinter;
      return true;
    };
    hooks.ResetPrinterToDefault = [this] { Said.push_back("printer:default"); };
    hooks.ApplyPrinter = [this](const std::string& name) { Said.push_back("printer:" + name); };
    hooks.RememberPrinter = [this](int index) {
      Said.push_back("remember:" + std::to_string(index));
    };
    return Manager;
  }
  void ListRows(const std::string& rows) { Server.SetRows("Mims_Query_CMI_List", rows); }

  std::unique_ptr<QWidget> Parent;
  // Holds the started requests until Deliver is called; without that call they stay unanswered.
  TRef<TLateRequests> Requests = MakeRef<TLateRequests>();
  TRef<TCMIDisplayManager> Manager;
  std::vector<std::string> Said;
  // A negative index means that the choice was cancelled.
  int Choice = -1;
  int PreviewPrinter = 2;
  std::function<void(const std::string&)> OpenFails;
  std::string Opened;
  std::string Previewed;
  TCMIPictures Pictures;
};

TEST_F(CMIManagerTest, NoLeafletsOneShownAtOnceTwoOfferedInListOrder) {
  ListRows("");
  Make("P0")->Execute();
  EXPECT_EQ(Said, std::vector<std::string>{"message:There are no CMIs."});

  Said.clear();
  ListRows("RDT|CMI_LIST|P1|Drug\rRDT|CMI_LINK|cmi1|pdf|Only\r");
  Make("P1")->Execute();
  EXPECT_EQ(Opened, testnet::TFakeDrugServer::TinyPDF()) << "one leaflet: no choice";
  EXPECT_TRUE(Said.empty());

  ListRows("RDT|CMI_LIST|P1|Drug\rRDT|CMI_LINK|cmi1|html|A\rRDT|CMI_LINK|cmi2|pdf|B\r");
  Opened.clear();
  Make("P1")->Execute();
  EXPECT_EQ(Said, (std::vector<std::string>{"choose:Consumer Medicines Information", "A (HTML)",
                                            "B (PDF)"}));
  EXPECT_TRUE(Opened.empty()) << "cancelled";
  // Index 1 is the second line offered, "B (PDF)", so the PDF must reach the viewer.
  Choice = 1;
  Said.clear();
  Make("P1")->Execute();
  EXPECT_EQ(Opened, testnet::TFakeDrugServer::TinyPDF());
}

TEST_F(CMIManagerTest, OnlyARealPDFReachesTheViewerAndItsFailuresAreNamed) {
  ListRows("RDT|CMI_LIST|P1|Drug\rRDT|CMI_LINK|cmi1|pdf|Only\r");
  // The row says pdf but the decoded content is HTML. The content decides: the viewer is not
  // called and the user gets a message.
  Server.SetRows("Mims_Query_CMI",
                 "RDT|CMI|cmi1|pdf|" + testnet::TFakeDrugServer::Base64("<html>no</html>") + "\r");
  Make("P1")->Execute();
  EXPECT_EQ(Said, std::vector<std::string>{"message:Unable to retrieve CMI."});
  EXPECT_TRUE(Opened.empty());

  Server.SetRows("Mims_Query_CMI", "RDT|CMI|cmi1|pdf|" +
                                       testnet::TFakeDrugServer::Base64(
                                           testnet::TFakeDrugServer::TinyPDF()) +
                                       "\r");
  Said.clear();
  // A viewer that cannot be started has a text of its own, kCMIViewerMissing. Any other failure is
  // passed on with its reason, as in "Could not open CMI PDF: refused".
  OpenFails = [](const std::string&) { throw ESpawnError(2); };
  Make("P1")->Execute();
  EXPECT_EQ(Said, std::vector<std::string>{std::string("error:") + kCMIViewerMissing});
  Said.clear();
  OpenFails = [](const std::string&) { throw EQDException("refused"); };
  Make("P1")->Execute();
  EXPECT_EQ(Said, std::vector<std::string>{"error:Could not open CMI PDF: refused"});

  Said.clear();
  // A server error ends in the same message as a wrong content, here for an HTML leaflet.
  Server.SetMode("Mims_Query_CMI", testnet::TFakeDrugServer::TMode::Error, "gone");
  ListRows("RDT|CMI_LIST|P1|Drug\rRDT|CMI_LINK|cmi1|html|Only\r");
  Make("P1")->Execute();
  EXPECT_EQ(Said, std::vector<std::string>{"message:Unable to retrieve CMI."});

  // Without a parent widget ShowCMI throws, where the failures above only give a message.
  TRef<TCMIDisplayManager> orphan = MakeRef<TCMIDisplayManager>(nullptr, "P1", "", Requests);
  auto item = MakeRef<TConsumerMedicinesInformation>();
  EXPECT_THROW(orphan->ShowCMI(item), EQDException);
}

TEST_F(CMIManagerTest, PicturesArriveBeforeThePreviewAndArePutUnderThePagesNames) {
  // Of the three pictures two have names the manager fetches; other.png is not one of them, so
  // there are 2 requests and it gets no entry in Pictures.
  const std::string page =
      "<p><img src=\"ImagePath\\C12.gif\"/><img src='mims_T1'/><img src=\"other.png\"/></p>";
  TRef<TCMIDisplayManager> manager = Make("P1");
  // The replies come while the manager waits, as the request thread's would.
  QTimer::singleShot(0, [this] { Requests->Deliver(); });
  // ShowPage does not return until its wait is over, but it processes events meanwhile. The
  // delivery therefore has to be queued before this call and runs inside it.
  manager->ShowPage(page);
  EXPECT_EQ(manager->ImageRequestCount(), 2);
  EXPECT_EQ(manager->ImageRetrieveCount(), 2);
  EXPECT_EQ(Previewed, page);
  EXPECT_EQ(Pictures.count("ImagePath\\C12.gif"), 1u);
  EXPECT_EQ(Pictures.count("mims_T1"), 1u);
  EXPECT_EQ(Pictures.size(), 2u);
  EXPECT_EQ(Server.LastCriteria("MIMS_RETRIEVE_CMI_IMAGE").front(), "C12");

  // Now in the disk cache: no request, straight to the preview.
  Pictures.clear();
  manager = Make("P1");
  manager->ShowPage(page);
  EXPECT_EQ(manager->ImageRequestCount(), 0);
  EXPECT_EQ(Pictures.size(), 2u);
}

// Each picture reply ends the wait, whatever it holds; a CMI picture is put into the page under
// "ImagePath\<name>.gif" and one of a type the window does not know is logged and left out.
TEST_F(CMIManagerTest, EveryPictureReplyEndsTheWaitAndLandsUnderThePagesName) {
  struct Case {
    const char* Name;
    std::string Page;
    // The reply reports a picture type outside the known ones.
    bool OddType;
    std::vector<std::string> Pictures;
    std::string Requested;
  };
  const Case cases[] = {
      {"a CMI picture cached as MIMS_ii3", "<p><img src=\"ImagePath\\ii3.gif\"/></p>", false,
       {"ImagePath\\ii3.gif"}, "ii3"},
      {"a CMI picture cached as MIMS_C40", "<img src='ImagePath\\C40.gif'>", false,
       {"ImagePath\\C40.gif"}, "C40"},
      {"an unknown picture type", "<img src=\"ImagePath\\C77.gif\"/>", true, {}, "C77"},
  };
  // Every case names a picture of its own. One fetched before would come from the disk cache, and
  // the request count would be 0 instead of 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pictures.clear();
    Previewed.clear();
    TRef<TCMIDisplayManager> manager = Make("P1");
    manager->SetPictureWait(std::chrono::milliseconds(5000));
    QTimer::singleShot(0, [this, &c] {
      if (c.OddType) {
        // The producer is exchanged while its token is kept, so the manager receives the odd reply
        // as the answer to the request it waits for. It has to be executed first, because Deliver
        // hands over finished results.
        for (auto& [token, producer] : Requests->Started) {
          auto odd = MakeRef<TOddTypeProducer>(c.Requested, "CMI");
          odd->ExecuteInCallingThread(nullptr);
          producer = Supports<IHL7Producer>(odd);
        }
      }
      Requests->Deliver();
    });
    QElapsedTimer clock;
    clock.start();
    manager->ShowPage(c.Page);
    // The bound is 5000 ms, so ending within 4000 shows that the reply ended the wait. The margin
    // of a second allows for a slow machine.
    EXPECT_LT(clock.elapsed(), 4000) << "the wait ended with the reply, not at its bound";
    EXPECT_EQ(manager->ImageRequestCount(), 1);
    // A picture of an unknown type counts as retrieved although it is left out of the page;
    // otherwise the wait would run to its bound.
    EXPECT_EQ(manager->ImageRetrieveCount(), 1);
    EXPECT_EQ(Server.LastCriteria("MIMS_RETRIEVE_CMI_IMAGE").front(), c.Requested);
    EXPECT_EQ(Previewed, c.Page);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Pictures) names.push_back(name);
    EXPECT_EQ(names, c.Pictures);
    // The log is not emptied between the cases, so the odd type has to stay last: a case after it
    // would still find the line.
    EXPECT_EQ(Log->LinesWith("Unknown MIMS image type \"SKETCH\".").empty(), !c.OddType);
  }
}

// Nothing calls Deliver here, so the one request stays open and the wait ends after its 200 ms.
// The leaflet is then shown with no pictures, since a missing one must not keep the text from the
// reader.
TEST_F(CMIManagerTest, AnUnansweredPictureEndsTheWaitAtTheBound) {
  TRef<TCMIDisplayManager> manager = Make("P1");
  manager->SetPictureWait(std::chrono::milliseconds(200));
  manager->ShowPage("<img src=\"mims_T9\"/>");
  EXPECT_EQ(manager->ImageRequestCount(), 1);
  EXPECT_EQ(manager->ImageRetrieveCount(), 0);
  EXPECT_EQ(Previewed, "<img src=\"mims_T9\"/>") << "shown without the picture";
  EXPECT_TRUE(Pictures.empty());
}

TEST_F(CMIManagerTest, TheDefaultPrinterIsResetAndThePickRememberedOthersApplied) {
  // This name stands for the system's default: the printer is reset, and index 2, which the
  // Preview hook reports as picked, is remembered.
  FrameworkConfig()->VirtualPrinters()->SetCMIPrinter("Default Printer");
  Make("P1")->ShowPage("<p>x</p>");
  EXPECT_EQ(Said, (std::vector<std::string>{"printer:default", "remember:2"}));
  Said.clear();
  // Any other name is applied as it is, and the pick from the preview is not remembered, so
  // "printer:Ward printer" is the only entry.
  FrameworkConfig()->VirtualPrinters()->SetCMIPrinter("Ward printer");
  Make("P1")->ShowPage("<p>x</p>");
  EXPECT_EQ(Said, std::vector<std::string>{"printer:Ward printer"});
}

}  // namespace
}  // namespace halyard
