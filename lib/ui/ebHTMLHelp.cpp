// The framework's help service.
#include "ui/ebHTMLHelp.h"

#include <mutex>
#include <typeinfo>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "platform/Paths.h"
#include "ui/ebDialogs.h"
#include "ui/ebHelpForm.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Gathers a help page in a memory stream and shows it modally in the help form. The public methods
// run their work through ShowingFailures, which turns the exceptions it handles into error boxes,
// so callers see a normal return. Pages and images come from one process-wide request function,
// installed through SetGetUnspecifiedData and guarded by RequestLock.
const char* const kNoHelpPage =
    "<CENTER><H1>No Help Available</H1>\rSorry, but no help is available for this topic";
const char* const kHelpFailure = "Unable to display Help - Application Error:";
const char* const kImageFailure = "Unable to Load Image - Application Error:";
const char* const kNoClient = "No HL7 client is available to fetch data";

std::mutex& RequestLock() {
  static std::mutex lock;
  return lock;
}

TGetUnspecifiedData& Request() {
  static TGetUnspecifiedData request;
  return request;
}

void ShowFailure(const char* heading, const std::string& className, const std::string& message) {
  ShowMessageBox(TMsgDlgType::mtError, std::string(heading) + "\n" + className + ":" + message);
}

// Runs `work`; any failure is shown under `heading` instead of raised.
template <class Work>
void ShowingFailures(const char* heading, Work&& work) {
  try {
    work();
  } catch (const Exception& e) {
    ShowFailure(heading, e.ClassName(), e.Message());
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowFailure(heading, ClassNameOf(typeid(e)), e.what());
  }
}

void ShowInHelpForm(TStream& page) {
  std::unique_ptr<TebHelpForm> form = CreateHelpForm();
  // Filling a page can leave the position at its end, and an installed form's own SetHTML may read
  // from wherever the stream stands.
  page.SetPosition(0);
  form->SetHTML(page);
  BelongToWindow(*form, DialogOwnerWindow());
  form->exec();
  // After exec the form is normally hidden and this returns at once; a form still visible gets
  // events for at most the default 1000 rounds.
  ProcessEventsWhileVisible(*form);
}

}  // namespace

void SetGetUnspecifiedData(TGetUnspecifiedData request) {
  std::lock_guard<std::mutex> guard(RequestLock());
  Request() = std::move(request);
}

void GetUnspecifiedData(const std::string& url, TStream& out, std::string& contentType,
                        THL7MessageType messageType) {
  TGetUnspecifiedData request;
  {
    // The function is copied under the lock but called after its release, so a slow fetch does not
    // block other threads and the request may itself install another one.
    std::lock_guard<std::mutex> guard(RequestLock());
    request = Request();
  }
  if (!request) throw Exception(kNoClient);
  request(url, out, contentType, messageType);
}

void TebHTMLHelp::ShowHTMLHelp(const std::string& url) {
  ShowingFailures(kHelpFailure, [&url] {
    TMemoryStream page;
    if (FileExists(url)) {
      std::string contentType;
      GetUnspecifiedData(url, page, contentType, THL7MessageType::mtMASTER);
    }
    // Covers both a file that does not exist and a fetch that succeeded without delivering a byte.
    if (page.Size() == 0) {
      const std::string text = EncodeText(kNoHelpPage, teANSI);
      page.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    }
    ShowInHelpForm(page);
  });
}

void TebHTMLHelp::ShowLocalHTML(const TStringList* list) {
  // Checked outside ShowingFailures, so an exception from the assertion would reach the caller
  // instead of becoming a help error box.
  HALYARD_ASSERT(list != nullptr, "Assertion failure");
  ShowingFailures(kHelpFailure, [list] {
    TStringStream page(list->Text());
    ShowInHelpForm(page);
  });
}

void TebHTMLHelp::LoadImage(const std::string& url, TStream& stream) {
  ShowingFailures(kImageFailure, [&url, &stream] {
    std::string contentType;
    GetUnspecifiedData(url, stream, contentType, THL7MessageType::mtMASTER);
  });
}

}  // namespace halyard
