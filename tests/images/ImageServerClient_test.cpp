// The image server's REST client against a loopback server: the requests it builds (filters
// percent-encoded, the exam date in the server's own form under any locale), what it reads of
// the answers, the image content-type check, and the thumbnail downloads with their limit and
// their cut link.
#include "images/ImageServerClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "ImageServerTestSupport.h"
#include "core/DateUtils.h"
#include "images/ImageDownloads.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using ImageServerClientTest = ImageServerTest;

// Checks the client in layers: building the query, parsing answers, whole requests against the
// fixture's loopback server, and the download queue. The first two layers call free functions and
// need no server. In the queue tests the fetches run off the test's thread and their results are
// posted to a list that the test drains itself, so the callbacks run on the test's own thread.
// Those tests therefore wait for a count of running or pending work before they drain and compare.
TEST(ImageServerQuery, ExamDateAlwaysInTheServersFormWhateverTheLocale) {
  struct Case {
    char Separator;
    const char* ShortDate;
    const char* Shown;
    const char* Sent;
  };
  // A slash in the short date pattern stands for the locale's separator, so "yyyy/mm/dd" with '.'
  // reads "2024.03.03". The words TODAY and ALL pass through unchanged, and an empty date is sent
  // as TODAY.
  const Case cases[] = {
      {'/', "dd/mm/yyyy", "03/03/2024", "2024/03/03"},
      {'/', "mm/dd/yyyy", "03/03/2024", "2024/03/03"},
      {'-', "dd/mm/yyyy", "03-03-2024", "2024/03/03"},
      {'.', "dd/mm/yyyy", "03.03.2024", "2024/03/03"},
      {'.', "yyyy/mm/dd", "2024.03.03", "2024/03/03"},
      {'/', "dd/mm/yyyy", "TODAY", "TODAY"},
      {'/', "dd/mm/yyyy", "", "TODAY"},
      {'/', "dd/mm/yyyy", "ALL", "ALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    TFormatSettings locale;
    locale.DateSeparator = c.Separator;
    locale.ShortDateFormat = c.ShortDate;
    EXPECT_EQ(ExamDateForServer(c.Shown, locale), c.Sent);
  }
}

TEST(ImageServerQuery, FiltersInOrderPercentEncodedWithTheStatusCode) {
  const struct {
    const char* Reported;
    const char* Code;
  } statuses[] = {{"Unreported", "0"}, {"Reported", "-1"}, {"ALL", "ALL"}, {"", "ALL"}};
  for (const auto& status : statuses) {
    SCOPED_TRACE(status.Reported);
    // The ampersand and the equals sign inside the values must be encoded, or "O'Neil & Co" would
    // end the Doctor filter early and "CT=head" would read as a further pair. Spaces become %20,
    // not a plus sign.
    TImageQueryFilters filters{"Room 2", "O'Neil & Co", "CT=head", status.Reported, "TODAY"};
    EXPECT_EQ(BuildImageQuery(filters, TFormatSettings{}),
              std::string("?Room=Room%202&Doctor=O%27Neil%20%26%20Co&MedicalProcedure=CT%3Dhead"
                          "&Reported=") +
                  status.Code + "&ExamDate=TODAY");
  }
}

TEST(ImageServerAnswers, ListsIdentifiersAndExamDates) {
  EXPECT_EQ(ReadCommaList("ALL,R1,\"Room 2\""), (std::vector<std::string>{"ALL", "R1", "Room 2"}));
  EXPECT_EQ(ReadImageIdentifiers("\"123\""), std::vector<std::string>{"123"});
  // Quotes, the text after the comma, blanks and the empty item leave no identifier behind: only
  // 9, 10 and 100 remain.
  EXPECT_EQ(ReadImageIdentifiers("\"9,x\", 10 ,,100"),
            (std::vector<std::string>{"9", "10", "100"}));
  TFormatSettings locale;
  // TODAY is put in front of the server's own list. ALL and an empty entry are kept as they are,
  // and only real dates are rewritten for the locale.
  EXPECT_EQ(ExamDatesForDisplay({"ALL", "2024/03/03", ""}, locale),
            (std::vector<std::string>{"TODAY", "ALL", "03/03/2024", ""}));
  // Each entry breaks a different rule: too few parts, a month of 13, no digits, too many parts.
  for (const char* bad : {"2024/03", "2024/13/01", "x/y/z", "2024/03/03/1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ExamDatesForDisplay({bad}, locale), EQDException);
  }
}

TEST(ImageServerAnswers, ProcedureListReadFromItemsOnlyAndNameCased) {
  // This is a plain TEST, so the fixture's SetUp has not run and XML support must be registered
  // here.
  RegisterXML();
  const std::vector<TImageProcedure> procedures = ReadProcedureList(kImageServerTestProcedures);
  ASSERT_EQ(procedures.size(), 2u);
  EXPECT_EQ(procedures[0].Key, 7);
  EXPECT_EQ(procedures[0].Room, "R1");
  // Name casing also drops the apostrophe of "o'neil" and the hyphen of "x-ray", so the letter
  // after it stays small.
  EXPECT_EQ(procedures[0].Doctor, "Dr Anna Oneil");
  EXPECT_EQ(procedures[0].Procedure, "Chest Xray");
  EXPECT_EQ(procedures[0].Patient(), "Smith John (01/02/1960)");
  // The second item has no Clinic element, which reads as empty instead of failing.
  EXPECT_EQ(procedures[1].Clinic, "");
  EXPECT_EQ(procedures[1].Key, 12);
  EXPECT_TRUE(ReadProcedureList("<Response><Other/></Response>").empty());
  EXPECT_TRUE(ReadProcedureList("<Items/>").empty());
  // A letter is raised after a blank, a bracket, a slash or a dot, but not after a digit, so "2nd"
  // stays. Outer blanks go, while the double blank inside is kept.
  EXPECT_EQ(ImageClientNameCase("  mr (jo)/ann.b  2nd "), "Mr (Jo)/Ann.B  2nd");
}

TEST_F(ImageServerClientTest, RequestsAndAnswersOverLoopback) {
  TImageServerClient client("127.0.0.1", Server.Port(), false);
  EXPECT_EQ(client.BaseURL(),
            "http://127.0.0.1:" + std::to_string(Server.Port()) + "/rest/images/");
  const std::string query =
      BuildImageQuery({"Room 2", "ALL", "ALL", "Unreported", "03/03/2024"}, TFormatSettings{});
  EXPECT_EQ(client.List("rooms", query), (std::vector<std::string>{"ALL", "R1", "Room 2"}));
  EXPECT_EQ(client.ProcedureList(query).size(), 2u);
  // The server's order is kept; the identifiers are not sorted.
  EXPECT_EQ(client.ImageList("7"), (std::vector<std::string>{"100", "9", "10"}));
  EXPECT_EQ(client.FetchImage(client.ImageURL("1")), Images[1]);
  client.ReportRecord("");
  EXPECT_EQ(client.ServerName(), "Imaging One");
  const std::vector<std::string> targets = Targets();
  // The indexes follow the order of the calls above: rooms, procedure list, image list, image
  // file, report record. A request added between them shifts the later ones.
  EXPECT_EQ(targets[0],
            "/rest/images/rooms?Room=Room%202&Doctor=ALL&MedicalProcedure=ALL"
            "&Reported=0&ExamDate=2024/03/03");
  EXPECT_EQ(targets[2], "/rest/images/imagelist?ProcedureID=7");
  EXPECT_EQ(targets[3], "/rest/images/imagefile?ID=1");
  EXPECT_EQ(targets[4], "/rest/images/reportrecord?ID=");
}

TEST_F(ImageServerClientTest, BadAnswersRaise) {
  const std::string base = "/rest/images/";
  // These replies take the place of the ones the fixture registered in SetUp.
  Server.On("GET", base + "doctors", {net::THttpReply::Text(500, "Oops", "stack trace")});
  Server.OnRequest("GET", base + "imagefile", [](const net::THttpRequest&) {
    return net::THttpReply::Text(200, "OK", "<html/>", "text/html; charset=utf-8");
  });
  // 9u << 20 is 9437184 bytes, an answer so long that List must raise although the status is 200.
  Server.On("GET", base + "rooms", {net::THttpReply::Text(200, "OK", std::string(9u << 20, 'a'))});
  TImageServerClient client("127.0.0.1", Server.Port(), false);
  EXPECT_THROW(client.List("doctors", ""), EQDException);
  ExpectRaises<EQDException>([&] { client.FetchImage(client.ImageURL("3")); },
                             "Unexpected content-type: text/html; charset=utf-8");
  EXPECT_THROW(client.List("rooms", ""), Exception);
  // An empty server name falls back to the host the client was built with.
  Server.On("GET", base + "serverid", {net::THttpReply::Text(200, "OK", "")});
  EXPECT_EQ(client.ServerName(), "127.0.0.1");
}

// Posts to a queue the test drains itself, standing in for the main thread.
class TImageClientTestMainThread {
 public:
  std::unique_ptr<IMainThreadDispatcher> Poster() {
    // The poster keeps a reference to its owner, so the owner must outlive any queue that holds
    // the poster. The tests declare mainThread before the queue for that reason.
    class TPoster : public IMainThreadDispatcher {
     public:
      explicit TPoster(TImageClientTestMainThread& mainThread) : FMainThread(mainThread) {}
      void Post(std::function<void()> work) override {
        std::lock_guard<std::mutex> guard(FMainThread.FLock);
        FMainThread.FCalls.push_back(std::move(work));
      }

     private:
      TImageClientTestMainThread& FMainThread;
    };
    return std::make_unique<TPoster>(*this);
  }
  std::size_t Drain() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> guard(FLock);
      // The calls are swapped out under the lock and run after it is released. A call that posts
      // again then cannot deadlock, and its work waits for the next Drain.
      calls.swap(FCalls);
    }
    for (auto& call : calls) call();
    return calls.size();
  }
  std::size_t Pending() {
    std::lock_guard<std::mutex> guard(FLock);
    return FCalls.size();
  }

 private:
  std::mutex FLock;
  std::vector<std::function<void()>> FCalls;
};

TEST_F(ImageServerClientTest, AtMostFourDownloadsAtOnceOneStreamPerIdentifier) {
  TImageServerClient client("127.0.0.1", Server.Port(), false);
  std::mutex gateLock;
  std::condition_variable gate;
  bool open = false;
  std::atomic<int> inFlight{0}, mostInFlight{0};
  auto fetch = [&](const std::string& url) {
    const int now = ++inFlight;
    int seen = mostInFlight.load();
    // Raises the recorded maximum without a lock. A failed exchange reloads seen, so the loop ends
    // as soon as another thread has stored a value at least as high.
    while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
    }
    {
      std::unique_lock<std::mutex> lock(gateLock);
      // Holds each fetch until the test opens the gate, so that the running and waiting counts can
      // be read at rest. The time limit keeps a failed test from hanging.
      gate.wait_for(lock, TestTimeouts::Long(), [&] { return open; });
    }
    --inFlight;
    return client.FetchImage(url);
  };
  TImageClientTestMainThread mainThread;
  std::map<std::string, std::string> stored;
  auto link = MakeRef<TNotifyObject>([&](TImageDownload& download) {
    // Runs inside Drain on the test's thread, so the map needs no lock. Six deliveries of three
    // identifiers leave three entries.
    if (download.Succeeded) stored.emplace(download.ID, download.Image);
  });
  auto queue = MakeRef<TImageDownloadQueue>(link, fetch, mainThread.Poster());
  // Six starts against a limit of four leave four running and two waiting; repeated identifiers
  // count as separate downloads.
  for (const char* id : {"0", "1", "2", "0", "1", "2"}) queue->Start(id, client.ImageURL(id));
  ASSERT_TRUE(WaitUntil([&] { return queue->Running() == 4; }));
  EXPECT_EQ(queue->Waiting(), 2u);
  {
    std::lock_guard<std::mutex> lock(gateLock);
    // Set under the lock so that a fetch cannot test the flag, miss the notification and then
    // sleep.
    open = true;
  }
  gate.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return mainThread.Pending() == 6; }, TestTimeouts::Long()));
  EXPECT_EQ(mainThread.Drain(), 6u);
  EXPECT_LE(mostInFlight.load(), 4);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored["2"], Images[2]);
}

TEST_F(ImageServerClientTest, CancelDropsHeldBackDownloadsAndLateOnesTouchNothing) {
  TImageServerClient client("127.0.0.1", Server.Port(), false);
  std::atomic<bool> release{false};
  std::atomic<int> fetched{0};
  auto fetch = [&](const std::string& url) {
    WaitUntil([&] { return release.load(); }, TestTimeouts::Long());
    ++fetched;
    return client.FetchImage(url);
  };
  TImageClientTestMainThread mainThread;
  int delivered = 0;
  auto link = MakeRef<TNotifyObject>([&](TImageDownload&) { ++delivered; });
  auto queue = MakeRef<TImageDownloadQueue>(link, fetch, mainThread.Poster());
  // Of the seven downloads four start and three are held back. Cancel drops those three, while the
  // four already in their fetch run to the end.
  for (int id = 0; id < 7; ++id) queue->Start(std::to_string(id), client.ImageURL("1"));
  ASSERT_TRUE(WaitUntil([&] { return queue->Running() == 4; }));
  queue->Cancel();
  EXPECT_TRUE(link->Cut());
  EXPECT_EQ(queue->Waiting(), 0u);
  release = true;
  ASSERT_TRUE(WaitUntil([&] { return queue->Running() == 0; }, TestTimeouts::Long()));
  // Drained only once nothing is running, so any call a late download did post would be run and
  // counted here.
  mainThread.Drain();
  EXPECT_EQ(delivered, 0);
  // Four fetches were finished and yet none delivered, which shows that it is the cut link that
  // stops the results.
  EXPECT_EQ(fetched.load(), 4);
  // After Cancel the queue takes no new work: this download neither runs nor waits.
  queue->Start("9", client.ImageURL("1"));
  EXPECT_EQ(queue->Running() + queue->Waiting(), 0u);
}

TEST_F(ImageServerClientTest, FailedDownloadIsLoggedAndDeliveredEmpty) {
  // The text/plain type makes FetchImage raise. The queue has to turn that into a delivered result
  // with Succeeded false, not lose the download.
  Server.OnRequest("GET", "/rest/images/imagefile", [](const net::THttpRequest&) {
    return net::THttpReply::Text(200, "OK", "x", "text/plain");
  });
  TImageServerClient client("127.0.0.1", Server.Port(), false);
  TImageClientTestMainThread mainThread;
  std::vector<TImageDownload> results;
  auto link = MakeRef<TNotifyObject>([&](TImageDownload& d) { results.push_back(d); });
  auto queue = MakeRef<TImageDownloadQueue>(
      link, [&](const std::string& url) { return client.FetchImage(url); }, mainThread.Poster());
  queue->Start("5", client.ImageURL("5"));
  ASSERT_TRUE(WaitUntil([&] { return mainThread.Pending() == 1; }, TestTimeouts::Long()));
  mainThread.Drain();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].Succeeded);
  EXPECT_TRUE(results[0].Image.empty());
  // Polled, because the log entry need not be there yet when the result is delivered.
  EXPECT_TRUE(WaitUntil([&] { return !Log->CallsWith(llError, "TImageThread.Execute").empty(); }));
}

}  // namespace
}  // namespace halyard
