// The sending thread against the loopback messaging server: what the creator is told for an
// accepted reply, an empty reply, a closed connection, an error acknowledgement and a reply
// that fails the thread's own second check; the record it keeps of what it was given; and the
// way the outcome reaches the main thread through the global pool.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ebCommon.h"
#include "util/ebCommon.h"
#include "core/ebPxaThread.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "shell_ui/UHalyardSendingThread.h"
#include "support/MainThreadQueue.h"
#include "support/RecordingThreadManager.h"
#include "support/TestFramework.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// One file holding one batch of one ORU message, each segment ended by a carriage return as HL7
// expects. Tests compare the body the server received with this very constant, so a change here
// moves the sent data and the expectation together.
const std::string kSendingThreadBatch =
    "FHS|^~\\&|Halyard|Clinic|||20260101||R1.oru\rBHS|^~\\&|Halyard\r"
    "MSH|^~\\&|Halyard|Clinic|||20260101||ORU^R01|C1|P|2.3.1\rPID|1||||Citizen^Jane\r"
    "BTS\rFTS\r";
// The reply answers C1, the control ID in MSH-10 of the batch above, with AA for an accepted
// message. Its MSH-10, A1, is the reply's own ID.
const std::string kSendingThreadAck =
    "MSH|^~\\&|SRV|FAC||C|20260101||ACK|A1|P|2.3.1\rMSA|AA|C1\r";

// A container whose reply check fails from its second call on, as a reply that the transport
// accepted and the thread's own check then refuses.
class TSecondCheckFails : public THL7Combo {
 public:
  // The count goes up before it is compared. The first call makes it 1, which is not above 1, so
  // the base class checks the reply as usual; the second makes it 2 and raises. The count lives in
  // the container, and NewCombo makes a fresh one, so the next run starts again at zero.
  void CheckForErrors() override {
    if (++FChecks > 1)
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ValidationError>(),
                                        "PKCS7 signature not verified");
    THL7Combo::CheckForErrors();
  }

 private:
  int FChecks = 0;
};

// NewCombo is the seam: replacing the container there leaves the rest of the sending path as it is
// in production. The inherited constructors let Deliver build this class with the same arguments
// as its base.
class TSecondCheckThread : public THalyardSendingThread {
 public:
  using THalyardSendingThread::THalyardSendingThread;

 protected:
  std::unique_ptr<THL7Combo> NewCombo() override { return std::make_unique<TSecondCheckFails>(); }
};

// A thread whose message cannot be made: what it throws is not of the program's own family.
template <class TThrown>
class TForeignFailureThread : public THalyardSendingThread {
 public:
  using THalyardSendingThread::THalyardSendingThread;

 protected:
  // Throws before there is a container to fill, so no batch can reach the server. TThrown must be
  // default constructible.
  std::unique_ptr<THL7Combo> NewCombo() override { throw TThrown(); }
};

// The struct's name is part of the expected text, which is the class name, a colon and what();
// renaming it breaks the test that uses it.
struct TConversionFailure : std::runtime_error {
  TConversionFailure() : std::runtime_error("the letter could not be converted") {}
};
// Has no base class, so a handler for std::exception does not catch it and there is no what() to
// report. The creator is then told "Exception:Unknown exception".
struct TNotAnException {};

// Calls tells apart no callback, one callback and a repeated one. Success starts false, so an
// outcome that was not delivered cannot pass for a success.
struct TSendingThreadOutcome {
  int Calls = 0;
  bool Success = false;
  std::string Error;
};

class SendingThreadTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FThreadManager = FThreads;
    RunningTestFramework().FStatusManager = FStatus;
    // The constructor is not given this name; the recording test reads it back through
    // PKITokenName().
    RunningTestFramework().SetCurrentPKITokenName("Dr Jones Token");
    // The factory captures the fixture and hands out dispatchers bound to FMainThread. TearDown
    // therefore has to clear it while the fixture and its queue still exist.
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(FMainThread); });
  }
  void TearDown() override {
    SetMainThreadDispatcherFactory(nullptr);
    RunningTestFramework().FThreadManager = nullptr;
    RunningTestFramework().FStatusManager = nullptr;
    THL7LoopbackTest::TearDown();
  }
  // Runs the thread's work item here and delivers its outcome from the queue.
  template <class TThreadClass = THalyardSendingThread>
  TSendingThreadOutcome Deliver(const std::string& batch = kSendingThreadBatch) {
    // The callback writes to this local by reference. That holds because the outcome is pumped
    // below, before the return, and the port is closed first, so an outcome arriving later is
    // dropped instead of reaching a variable that is gone.
    TSendingThreadOutcome outcome;
    auto port = MakeRef<TSendCompletionPort>();
    auto item = MakeRef<TThreadClass>(
        [&outcome](bool success, const std::string& error) {
          ++outcome.Calls;
          outcome.Success = success;
          outcome.Error = error;
        },
        batch, "", 0, false, port);
    std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(item, true));
    item->ExecuteInThread(*thread);
    // The work item queues its outcome, so without this pump Calls would stay 0. It has to be
    // EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    EXPECT_TRUE(FMainThread.PumpUntil([&] { return outcome.Calls > 0; },
                                      std::chrono::seconds(5)));
    port->Close();
    return outcome;
  }

  TMainThreadQueue FMainThread;
  // The recorder serves the whole test, not one delivery: after several calls of Deliver its lists
  // hold one entry for each, in order.
  TRef<TRecordingThreadManager> FThreads = MakeRef<TRecordingThreadManager>();
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
};

TEST_F(SendingThreadTest, AnAcceptedReplyIsSuccessAfterItsSecondCheck) {
  Script("ORU", kSendingThreadAck);
  const TSendingThreadOutcome outcome = Deliver();
  EXPECT_EQ(outcome.Calls, 1);
  EXPECT_TRUE(outcome.Success);
  EXPECT_EQ(outcome.Error, "");
  // A fatal check, since the next line indexes the first body.
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(Bodies()[0], kSendingThreadBatch) << "the batch goes as it was given";
  EXPECT_EQ(FStatus->Texts(), (std::vector<std::string>{"1: Checking server response",
                                                        "1: Message sent successfully"}));
  EXPECT_EQ(FThreads->Registered(), std::vector<std::string>{"Send Referral"});
  EXPECT_EQ(FThreads->Outcomes(), std::vector<bool>{true});
  EXPECT_EQ(FThreads->Unregistered(), std::vector<std::string>{"Send Referral"});
}

// Each row gives the start of the error and a text that must occur somewhere in it. For the empty
// reply the second is an empty string, which find reports at position 0, so that row tests the
// start alone. In the rejection the reason sits in the second component of MSA-6, with no ERR
// segment to take it from.
TEST_F(SendingThreadTest, FailuresReachTheCreatorWithTheirTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> reply;  // nothing: the server closes without a reply
    bool secondCheckFails;
    std::string expectedStart;
    std::string expectedPart;
  };
  const Case cases[] = {
      {"empty reply", std::string(), false, "Server did not provide a valid response", ""},
      {"error acknowledgement",
       std::string("MSH|^~\\&|SRV|FAC||C|20260101||ACK|A1|P|2.3.1\r"
                   "MSA|AE|C1|Patient unknown\rERR|^^^&Patient unknown\r"),
       false, "EHL7", "Patient unknown"},
      {"rejection without ERR",
       std::string("MSH|^~\\&|SRV|FAC||C|20260101||ACK|A1|P|2.3.1\rMSA|AR|C1||||^Not for us\r"),
       false, "EHL7ResponseException:", "Not for us"},
      {"reply refused by the second check", kSendingThreadAck, true,
       "SENTOK:EHL7ValidationError:", "PKCS7 signature not verified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("ORU", c.reply.value_or(""));
    const TSendingThreadOutcome outcome =
        c.secondCheckFails ? Deliver<TSecondCheckThread>() : Deliver();
    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_FALSE(outcome.Success);
    // rfind with position 0 looks at the start alone, so a result of 0 means "begins with".
    EXPECT_EQ(outcome.Error.rfind(c.expectedStart, 0), 0u) << outcome.Error;
    EXPECT_NE(outcome.Error.find(c.expectedPart), std::string::npos) << outcome.Error;
    // SENTOK: marks a failure raised after the transport had accepted the reply. Just the last row
    // gets that far, so the others must not carry the mark.
    if (!c.secondCheckFails) {
      EXPECT_EQ(outcome.Error.find("SENTOK:"), std::string::npos)
          << "the execution's own check raises first";
    }
  }
  // The process status lists each as a failure, not as "Completed", with the reason the creator
  // heard rather than the task's name again.
  EXPECT_EQ(FThreads->Outcomes(), std::vector<bool>(std::size(cases), false));
  // The recorder kept an entry for each case in the order of the table, so index i pairs an entry
  // with its row. The size check is fatal because the loop relies on that pairing.
  const std::vector<std::string> listed = FThreads->Unregistered();
  ASSERT_EQ(listed.size(), std::size(cases));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].rfind(cases[i].expectedStart, 0), 0u) << listed[i];
    EXPECT_NE(listed[i].find(cases[i].expectedPart), std::string::npos) << listed[i];
  }
}

// No reply is scripted, because both failures happen in NewCombo; the empty list of bodies at the
// end confirms that nothing was sent.
TEST_F(SendingThreadTest, AnyOtherExceptionEndsInTheFailureCallbackAndReleasesTheThread) {
  const TSendingThreadOutcome standard = Deliver<TForeignFailureThread<TConversionFailure>>();
  EXPECT_EQ(standard.Calls, 1);
  EXPECT_FALSE(standard.Success);
  EXPECT_EQ(standard.Error, "TConversionFailure:the letter could not be converted");
  const TSendingThreadOutcome other = Deliver<TForeignFailureThread<TNotAnException>>();
  EXPECT_EQ(other.Calls, 1);
  EXPECT_FALSE(other.Success);
  EXPECT_EQ(other.Error, "Exception:Unknown exception");
  EXPECT_EQ(FThreads->Outcomes(), (std::vector<bool>{false, false}))
      << "each thread is unregistered, as the failure it was";
  EXPECT_TRUE(Bodies().empty());
}

// The wording is left open. What counts is that some reason arrives, and that it lacks the SENTOK:
// mark, as no reply was accepted.
TEST_F(SendingThreadTest, AServerThatClosesWithoutAReplyIsNoSuccess) {
  GoSilent();
  const TSendingThreadOutcome outcome = Deliver();
  EXPECT_EQ(outcome.Calls, 1);
  EXPECT_FALSE(outcome.Success);
  EXPECT_FALSE(outcome.Error.empty());
  EXPECT_EQ(outcome.Error.find("SENTOK:"), std::string::npos) << outcome.Error;
}

TEST_F(SendingThreadTest, TheThreadRecordsWhatItWasGivenAndSendsWithoutACallback) {
  Script("ORU", kSendingThreadAck);
  // This thread is built to be read and is not run, so its address is not contacted.
  auto withHost = MakeRef<THalyardSendingThread>(nullptr, kSendingThreadBatch, "10.1.1.1", 5001,
                                                 true);
  EXPECT_EQ(withHost->Task(), "Send Referral");
  EXPECT_EQ(withHost->TolvaneIP(), "10.1.1.1");
  EXPECT_EQ(withHost->TolvanePort(), 5001);
  EXPECT_TRUE(withHost->UnicodeAware());
  EXPECT_EQ(withHost->PKITokenName(), "Dr Jones Token");
  // The port is given but the address is empty, so 5001 is discarded and -1 recorded. Run below,
  // this thread still reaches the loopback server.
  auto withoutHost = MakeRef<THalyardSendingThread>(nullptr, kSendingThreadBatch, "", 5001, false);
  EXPECT_EQ(withoutHost->TolvanePort(), -1) << "no address records no port";

  std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(withoutHost, true));
  withoutHost->ExecuteInThread(*thread);
  EXPECT_EQ(Bodies().size(), 1u) << "delivered although nobody listens for the outcome";
}

TEST_F(SendingThreadTest, TheOutcomeOfAPooledSendArrivesOnTheThreadThatPumps) {
  Script("ORU", kSendingThreadAck);
  TSendingThreadOutcome outcome;
  std::thread::id ranOn;
  auto port = MakeRef<TSendCompletionPort>();
  // Unlike Deliver, this does not run the item here: Create hands it to the pool and the test goes
  // on to pump.
  ASSERT_TRUE(THalyardSendingThread::Create(
      [&](bool success, const std::string& error) {
        ranOn = std::this_thread::get_id();
        ++outcome.Calls;
        outcome.Success = success;
        outcome.Error = error;
      },
      kSendingThreadBatch, "", -1, false, port));
  ASSERT_TRUE(FMainThread.PumpUntil([&] { return outcome.Calls > 0; }, std::chrono::seconds(10)));
  EXPECT_TRUE(outcome.Success) << outcome.Error;
  // Equal IDs show that the callback ran inside PumpUntil on the test's own thread and not on the
  // pool's worker.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  port->Close();
}

TEST_F(SendingThreadTest, AClosedPortDropsTheOutcome) {
  Script("ORU", kSendingThreadAck);
  int calls = 0;
  auto port = MakeRef<TSendCompletionPort>();
  // Closed before the item even exists, so the drop does not depend on timing. The batch is still
  // sent; just the callback is withheld.
  port->Close();
  auto item = MakeRef<THalyardSendingThread>([&](bool, const std::string&) { ++calls; },
                                             kSendingThreadBatch, "", -1, false, port);
  std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(item, true));
  item->ExecuteInThread(*thread);
  // Expects the wait to run out, so a passing test spends the full 200 milliseconds here.
  EXPECT_FALSE(FMainThread.PumpUntil([&] { return calls > 0; }, std::chrono::milliseconds(200)));
  EXPECT_EQ(Bodies().size(), 1u);
}

}  // namespace
}  // namespace halyard
