// The drug database's abbreviated product page, built on a worker thread so the prescription
// writer stays responsive while the reply is fetched, and handed to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace halyard {

class Exception;

class IMainThreadDispatcher;

// What the writer shows when the page could not be built.
inline constexpr const char* kProductInformationUnavailable = "Product information unavailable.";

using TGenerateMIMSAbbreviatedInformationHTMLThreadCompleted =
    std::function<void(const std::string& AProdCode, const std::string& AHTML)>;
using TGenerateMIMSAbbreviatedInformationHTMLThreadFailed =
    std::function<void(const std::string& AProdCode, const std::string& AMessage)>;

// Runs once and frees itself when it ends (the worker holds the last reference). Set the product
// code and handlers, then Start on the main thread (the main-thread dispatcher is made there,
// and with it the call that tells the outcome, so that telling it asks for no memory: a page
// that fails while memory stays short is still told). The handlers run on the main thread while
// the worker waits; the terminated flag is read just before each call, so a result no longer
// wanted is dropped.
class TGenerateMIMSAbbreviatedInformationHTMLThread
    : public std::enable_shared_from_this<TGenerateMIMSAbbreviatedInformationHTMLThread> {
 public:
  TGenerateMIMSAbbreviatedInformationHTMLThread() = default;
  ~TGenerateMIMSAbbreviatedInformationHTMLThread();
  TGenerateMIMSAbbreviatedInformationHTMLThread(
      const TGenerateMIMSAbbreviatedInformationHTMLThread&) = delete;
  TGenerateMIMSAbbreviatedInformationHTMLThread& operator=(
      const TGenerateMIMSAbbreviatedInformationHTMLThread&) = delete;

  void SetProdCode(const std::string& value) { FProdCode = value; }
  void SetOnCompleted(TGenerateMIMSAbbreviatedInformationHTMLThreadCompleted value) {
    FOnCompleted = std::move(value);
  }
  // Called instead of OnCompleted when building the page raised; the message is the error's.
  void SetOnFailed(TGenerateMIMSAbbreviatedInformationHTMLThreadFailed value) {
    FOnFailed = std::move(value);
  }
  // Called on the worker thread as its last act, whatever the outcome.
  void SetOnTerminate(std::function<void()> value) { FOnTerminate = std::move(value); }

  // Starts the worker; raises EQDException when there is no main-thread dispatcher or when
  // started twice.
  void Start();
  // Asks the worker to drop its result; does not wait.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // The page built, once the worker has built it.
  std::string HTML() const;

 private:
  struct TReport;
  void Execute();
  // Tells the outcome through the report made in Start and waits for it to run or be dropped.
  void Report();

  std::string FProdCode;
  mutable std::mutex FLock;
  std::string FHTML;
  // The failure of the build, kept on the worker before the report runs (the failure of memory
  // made in advance when memory ran out); null when the page was built.
  std::shared_ptr<const Exception> FFailure;
  TGenerateMIMSAbbreviatedInformationHTMLThreadCompleted FOnCompleted;
  TGenerateMIMSAbbreviatedInformationHTMLThreadFailed FOnFailed;
  std::function<void()> FOnTerminate;
  std::atomic<bool> FTerminated{false};
  bool FStarted = false;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  std::unique_ptr<TReport> FReport;
};

// A new thread object, not started, with no product code and no handlers.
std::shared_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread>
CreateMIMSAbbreviatedInformationThread();

}  // namespace halyard
