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

TGenerateMIMSAbbreviatedInformationHTMLThread::~TGenerateMIMSAbbreviatedInformationHTMLThread() =
    default;

void TGenerateMIMSAbbreviatedInformationHTMLThread::Start() {
  if (FStarted) throw EQDException("The abbreviated information thread is already started");
  FDispatcher = CreateMainThreadDispatcher();
  FStarted = true;
  std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

std::string TGenerateMIMSAbbreviatedInformationHTMLThread::HTML() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHTML;
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Synchronize(std::function<void()> call) {
  auto done = std::make_shared<TAbbreviatedPageCallDone>();
  std::future<void> finished = done->Done.get_future();
  FDispatcher->Post([done = std::move(done), call = std::move(call)] { call(); });
  finished.wait();
}

void TGenerateMIMSAbbreviatedInformationHTMLThread::Execute() {
  std::string failure;
  bool failed = false;
  RunHandingFailureOn(
      kWorkerWhere,
      [&] {
        const TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
        std::string html = GenerateMIMSAbbreviatedInformationHTML(FProdCode, adapter);
        std::lock_guard<std::mutex> guard(FLock);
        FHTML = std::move(html);
      },
      [&](const Exception& error) {
        failed = true;
        failure = error.Message();
      });
  // A handler's error has nowhere to go on the worker; the thread ends all the same.
  RunWithoutRaising(kWorkerWhere, [&] {
    if (!failed && FOnCompleted && !FTerminated) {
      Synchronize([this] {
        if (!FTerminated) FOnCompleted(FProdCode, HTML());
      });
    } else if (failed && FOnFailed && !FTerminated) {
      Synchronize([this, &failure] {
        if (!FTerminated) FOnFailed(FProdCode, failure);
      });
    }
  });
  if (FOnTerminate) FOnTerminate();
}

std::shared_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread>
CreateMIMSAbbreviatedInformationThread() {
  return std::make_shared<TGenerateMIMSAbbreviatedInformationHTMLThread>();
}

}  // namespace halyard
