// The abbreviated product page on a worker thread.
#include "medication/UMIMSMedicineInformationThreaded.h"

#include <future>
#include <thread>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebException.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "logging/ebStatusManager.h"
#include "medication/UMIMSAbbreviated.h"

namespace halyard {

namespace {

constexpr const char* kWorkerWhere = "TGenerateMIMSAbbreviatedInformationHTMLThread.Execute";

// Fulfils the promise when the last copy of the posted call goes, run or dropped, so the worker
// never waits for work the dispatcher threw away.
struct TAbbreviatedPageCallDone {
  std::promise<void> Done;
  ~TAbbreviatedPageCallDone() { Done.set_value(); }
};

}  // namespace

// The outcome's call to the main thread, made before the build, and what its waiting needs.
struct TGenerateMIMSAbbreviatedInformationHTMLThread::TReport {
  std::future<void> Finished;
  std::unique_ptr<TPreparedWork> Post;
  // Told when the failure's text could not be made for want of memory.
  std::string OutOfMemory = kOutOfMemoryText;
};

TGenerateMIMSAbbreviatedInformationHTMLThread::~TGenerateMIMSAbbreviatedInformationHTMLThread() =
    default;

void TGenerateMIMSAbbreviatedInformationHTMLThread::Start() {
  if (FStarted) throw EQDException("The abbreviated information thread is already started");
  FDispatcher = CreateMainThreadDispatcher();
  auto report = std::make_unique<TReport>();
  auto done = std::make_shared<TAbbreviatedPageCallDone>();
  report->Finished = done->Done.get_future();
  report->Post = FDispatcher->Prepare([this, done = std::move(done)] {
    if (FTerminated) return;
    if (!FFailed)
      FOnCompleted(FProdCode, HTML());
    else
      FOnFailed(FProdCode, FFailure);
  });
  FReport = std::move(report);
  FStarted = true;
  std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

std::string TGenerateMIMSAbbreviatedInformationHTMLThread::HTML() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHTML;
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Report() {
  FDispatcher->PostPrepared(std::move(FReport->Post));
  FReport->Finished.wait();
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Execute() {
  bool textMade = false;
  RunHandingFailureOn(
      kWorkerWhere,
      [&] {
        const TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
        std::string html = GenerateMIMSAbbreviatedInformationHTML(FProdCode, adapter);
        std::lock_guard<std::mutex> guard(FLock);
        FHTML = std::move(html);
      },
      [&](const Exception& error) {
        FFailed = true;
        FFailure = error.Message();
        textMade = true;
      });
  // Moving a text asks for no memory: a failure whose text could not be made is told as memory
  // that ran out.
  if (FFailed && !textMade) FFailure = std::move(FReport->OutOfMemory);
  // A handler's error has nowhere to go on the worker; the thread ends all the same.
  if ((FFailed ? static_cast<bool>(FOnFailed) : static_cast<bool>(FOnCompleted)) && !FTerminated)
    RunWithoutRaising(kWorkerWhere, [&] { Report(); });
  if (FOnTerminate) FOnTerminate();
}

std::shared_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread>
CreateMIMSAbbreviatedInformationThread() {
  return std::make_shared<TGenerateMIMSAbbreviatedInformationHTMLThread>();
}

}  // namespace halyard
