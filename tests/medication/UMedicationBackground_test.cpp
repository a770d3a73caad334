// The writer's background services: product and pack pictures from the fake drug server, and the
// abbreviated page built on a worker and handed to a main-thread queue the test turns.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MedicationTestSupport.h"
#include "logging/ebStatusManager.h"
#include "medication/UMIMSMedicineInformationThreaded.h"
#include "medication/UMedicationImage.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Builds one reply row with its fields split by "|" and closed by a carriage return, so results of
// several calls can be joined into one reply. The picture text goes in unchanged, which lets a
// test send blank, broken or escaped Base64.
std::string PictureRow(const std::string& kind, const std::string& description,
                       const std::string& picture) {
  return "RDT|" + kind + "|P1|F1|" + description + "|" + picture + "\r";
}

// Rewinds before reading, so it returns the whole stream wherever the position was, and leaves the
// position at the end. Check Position() before calling this.
std::string StreamText(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

using MedicationImagesTest = TDrugServerTest;

TEST_F(MedicationImagesTest, OnlyFilledPictureRowsCountAndLoadsAddUp) {
  const std::string gif = testnet::TFakeDrugServer::TinyGIF();
  Server.SetRows("MIMS_PRODUCT_IMAGE_BY_PRODCODE",
                 PictureRow("MIMSIMG", "front", testnet::TFakeDrugServer::Base64(gif)) +
                     PictureRow("MIMSIMG", "empty", "") + PictureRow("OTHER", "other", "QUJD") +
                     PictureRow("MIMSIMG", "back", "QU JD\\X0D\\\\X0A\\"));
  Server.SetRows("MIMS_PRODUCT_IMAGE_FOR_PACK", PictureRow("MIMSIMG", "pack", "QUJD"));

  auto images = MakeRef<TMedicationImages>();
  EXPECT_EQ(images->Load("P1"), 2);
  EXPECT_EQ(Server.LastCriteria("MIMS_PRODUCT_IMAGE_BY_PRODCODE"),
            std::vector<std::string>{"P1"});
  ASSERT_EQ(images->GetCount(), 2);
  EXPECT_EQ(images->GetDescription(0), "front");
  EXPECT_EQ(images->GetImageStreamList(0)->Position(), 0);
  EXPECT_EQ(StreamText(*images->GetImageStreamList(0)), gif);
  EXPECT_EQ(images->GetDescription(1), "back");

  // Loading a pack appends to what the product load left: 2 + 1 = 3, so the pack picture sits at
  // index 2. The return value is the number held, not the number just added.
  EXPECT_EQ(images->Load("P1", "F1", "K9"), 3) << "a running total";
  EXPECT_EQ(Server.LastCriteria("MIMS_PRODUCT_IMAGE_FOR_PACK"),
            (std::vector<std::string>{"P1", "F1", "K9"}));
  EXPECT_EQ(StreamText(*images->GetImageStreamList(2)), "ABC");
  EXPECT_EQ(images->GetDescription(2), "pack");
  EXPECT_THROW(images->GetDescription(3), EListError);

  // Clear is what restarts the count; without it the next Load would return 3 even though its
  // single row is of a kind that is passed over.
  images->Clear();
  EXPECT_EQ(images->GetCount(), 0);
  Server.SetRows("MIMS_PRODUCT_IMAGE_BY_PRODCODE", PictureRow("OTHER", "x", "QUJD"));
  EXPECT_EQ(images->Load("P1"), 0);
}

// "*" is not a Base64 character, so the second row raises. The first row was already added by then
// and stays, so a failed Load is not rolled back and callers may find part of a reply in the list.
TEST_F(MedicationImagesTest, BadPicturesAndServerErrorsRaiseAndKeepWhatCameBefore) {
  Server.SetRows("MIMS_PRODUCT_IMAGE_BY_PRODCODE",
                 PictureRow("MIMSIMG", "good", "QUJD") + PictureRow("MIMSIMG", "bad", "Q*JD"));
  auto images = MakeRef<TMedicationImages>();
  EXPECT_THROW(images->Load("P1"), EBase64DecodeException);
  ASSERT_EQ(images->GetCount(), 1);
  EXPECT_EQ(images->GetDescription(0), "good");

  Server.SetMode("MIMS_PRODUCT_IMAGE_FOR_PACK", testnet::TFakeDrugServer::TMode::Drop);
  EXPECT_ANY_THROW(images->Load("P1", "F1", "K1"));
  EXPECT_EQ(images->GetCount(), 1);
}

// A main thread the test turns: posted work waits until Pump runs it.
class TPumpedDispatcherQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(FLock);
    FWork.push_back(std::move(work));
    FChanged.notify_all();
  }
  // Runs posted work until `done` holds or the bound passes; whether it holds.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    // The deadline is fixed once, so time spent running posted work also counts against the bound.
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> guard(FLock);
        // The wait ends on new work or on `done`. Here `done` runs with FLock held, so it must not
        // post to this queue. When the bound passes it is asked one last time, so a late success
        // still counts.
        if (!FChanged.wait_until(guard, until, [&] { return !FWork.empty() || done(); }))
          return done();
        // An empty queue here means `done` ended the wait; going round again lets the loop
        // condition finish the pump.
        if (FWork.empty()) continue;
        // The work is moved out under the lock but run after the lock is released. It may then
        // post more work itself, which would deadlock on the non-recursive mutex if the lock were
        // still held.
        work = std::move(FWork.front());
        FWork.pop_front();
      }
      work();
    }
    return true;
  }
  // Lets a waiting pump look at `done` again when the change came from outside the queue, since
  // nothing is posted in that case.
  void Wake() { FChanged.notify_all(); }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FWork;
};

// Forwards to a queue it does not own. Every dispatcher the factory makes shares the fixture's one
// queue, which must outlive them all.
class TPumpedDispatcher : public IMainThreadDispatcher {
 public:
  explicit TPumpedDispatcher(TPumpedDispatcherQueue& queue) : FQueue(queue) {}
  void Post(std::function<void()> work) override { FQueue.Post(std::move(work)); }

 private:
  TPumpedDispatcherQueue& FQueue;
};

class AbbreviatedThreadTest : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    SetMainThreadDispatcherFactory([this] { return std::make_unique<TPumpedDispatcher>(Queue); });
  }
  void TearDown() override {
    // The factory captured this fixture, so it is taken out before the fixture is destroyed.
    SetMainThreadDispatcherFactory(nullptr);
    TDrugServerTest::TearDown();
  }

  // What the handlers saw. They hold it by reference, so it must stay alive until the thread has
  // ended. Ended is atomic because the test polls it while another thread may set it.
  struct TOutcome {
    std::vector<std::string> Completed;
    std::vector<std::string> Failed;
    std::thread::id HandlerThread;
    std::atomic<bool> Ended{false};
  };
  // Starts a thread for the product; the thread object itself is not kept.
  std::weak_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread> Start(const std::string& prodCode,
                                                                      TOutcome& outcome) {
    // This local is the strong reference held here; the caller gets only a weak one, so the
    // running thread has to keep itself alive. All handlers are set before Start, because the work
    // may finish at once.
    auto thread = CreateMIMSAbbreviatedInformationThread();
    thread->SetProdCode(prodCode);
    thread->SetOnCompleted([&outcome](const std::string& code, const std::string& html) {
      outcome.HandlerThread = std::this_thread::get_id();
      outcome.Completed.push_back(code + ":" + html);
    });
    thread->SetOnFailed([&outcome](const std::string& code, const std::string& message) {
      outcome.HandlerThread = std::this_thread::get_id();
      outcome.Failed.push_back(code + ":" + message);
    });
    thread->SetOnTerminate([this, &outcome] {
      // Set before the wake, so that the pump finds it true when it looks again.
      outcome.Ended = true;
      Queue.Wake();
    });
    thread->Start();
    return thread;
  }
  bool WaitEnded(TOutcome& outcome) {
    return Queue.PumpUntil([&] { return outcome.Ended.load(); }, std::chrono::seconds(10));
  }

  TPumpedDispatcherQueue Queue;
};

TEST_F(AbbreviatedThreadTest, ThePageReachesTheMainThreadAndTheThreadFreesItself) {
  const std::string prodCode = testnet::TFakeDrugServer::Catalogue().front().ProdCode;
  TOutcome outcome;
  const auto thread = Start(prodCode, outcome);
  ASSERT_TRUE(WaitEnded(outcome));
  ASSERT_EQ(outcome.Completed.size(), 1u);
  EXPECT_TRUE(outcome.Completed[0].starts_with(prodCode + ":"));
  EXPECT_NE(outcome.Completed[0].find("<title>MIMS Index Page</title>"), std::string::npos);
  EXPECT_EQ(outcome.HandlerThread, std::this_thread::get_id());
  EXPECT_TRUE(outcome.Failed.empty());
  // The end is signalled before the last reference is dropped, so the test polls for up to 200 ×
  // 10 ms, two seconds, for the object to go.
  for (int wait = 0; wait < 200 && !thread.expired(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(thread.expired());

}

TEST_F(AbbreviatedThreadTest, AFailingFetchIsReportedOnTheMainThread) {
  Server.SetMode("Mims_Query_Abbrev_Product_By_prodcode_Ex", testnet::TFakeDrugServer::TMode::Drop);
  TOutcome outcome;
  Start("P1", outcome);
  ASSERT_TRUE(WaitEnded(outcome));
  EXPECT_TRUE(outcome.Completed.empty());
  ASSERT_EQ(outcome.Failed.size(), 1u);
  EXPECT_TRUE(outcome.Failed[0].starts_with("P1:"));
  // "P1:" is three characters long, so anything longer proves that the message was not blank.
  EXPECT_GT(outcome.Failed[0].size(), 3u) << "with the error's text";
  EXPECT_EQ(outcome.HandlerThread, std::this_thread::get_id());
}

TEST_F(AbbreviatedThreadTest, ATerminatedThreadDeliversNothing) {
  // The stall keeps the fetch busy for 300 ms, which gives Terminate time to arrive before there
  // is an answer to deliver.
  Server.SetStallFor(std::chrono::milliseconds(300));
  Server.SetMode("Mims_Query_Abbrev_Product_By_prodcode_Ex", testnet::TFakeDrugServer::TMode::Stall);
  TOutcome outcome;
  // Locking the weak reference keeps the object alive for the Terminate call, and the assertion
  // stops the test if it has already gone.
  const auto thread = Start("P1", outcome).lock();
  ASSERT_TRUE(thread);
  thread->Terminate();
  ASSERT_TRUE(WaitEnded(outcome));
  EXPECT_TRUE(outcome.Completed.empty());
  EXPECT_TRUE(outcome.Failed.empty());
}

}  // namespace
}  // namespace halyard
