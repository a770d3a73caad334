// The main window as the send road sees it, for the road's tests: answers as told and keeps what
// it was asked.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "editing/ModelComposedDocument.h"
#include "hl7client/send/ComposedDocument.h"
#include "shell_ui/ReferralSend.h"
#include "support/MainThreadQueue.h"

namespace halyard {

using TRoadDialog = std::tuple<TSendDialogKind, std::string, TSendDialogButtons>;

// The window as the road sees it: answers as told and keeps what it was asked.
class TRecordingSendSite : public IReferralSendSite {
 public:
  // Made once the HL7 classes are registered.
  TRef<IComposedDocument> Document;
  std::string Text = "Dear Doctor,\r\nThank you for seeing Jane.";
  bool PDF = false;
  bool Server = true;
  TRef<IHL7XCN> User;
  std::function<void()> TokenStep = [] {};
  int TokenCalls = 0;
  bool Remote = false;
  int RemoteSigns = 0;
  bool PreviewAnswer = true;
  std::vector<std::string> Previewed;
  std::vector<bool> DialogAnswers;  // taken in order; true when none is left
  std::vector<TRoadDialog> Dialogs;
  std::vector<std::string> ValidationShown;
  bool Proceed = true;
  std::vector<std::string> Events;
  std::string Address = "127.0.0.1:5610";
  std::string ChoiceCause;

  TRef<IComposedDocument> ComposeDocument() override { return Document; }
  std::string DocumentPlainText() override { return Text; }
  bool PDFSending() override { return PDF; }
  bool EnsureLoggedIntoLocalTolvaneServer(bool) override { return Server; }
  bool ServerSelected() override { return Server; }
  TRef<IHL7XCN> LoggedInUser() override { return User; }
  void SetupToken() override {
    ++TokenCalls;
    TokenStep();
  }
  bool RemoteSigningActive() override { return Remote; }
  std::string SignMessageRemotely(THL7ComboBase& combo) override {
    ++RemoteSigns;
    return combo.AsString() + "OBX|99|ED|SIGNATURE||remote\r";
  }
  bool Dialog(TSendDialogKind kind, const std::string& text,
              TSendDialogButtons buttons) override {
    Dialogs.emplace_back(kind, text, buttons);
    if (DialogAnswers.empty()) return true;
    const bool answer = DialogAnswers.front();
    DialogAnswers.erase(DialogAnswers.begin());
    return answer;
  }
  bool CanProceed(const std::vector<std::string>& errors) override {
    ValidationShown = errors;
    return errors.empty() || Proceed;
  }
  bool Preview(const std::string& batch) override {
    Previewed.push_back(batch);
    return PreviewAnswer;
  }
  void BackupUserDocument() override { Events.push_back("backup"); }
  void ShowSendingPage() override { Events.push_back("sending page"); }
  void ShowSuccessPage() override { Events.push_back("success page"); }
  void ShowWindowForOutcome() override { Events.push_back("show"); }
  void RestoreUserDocument() override { Events.push_back("restore"); }
  std::string ServerAddress() override { return Address; }
  std::string NoServerCause() override { return ChoiceCause; }
  void ClearControls() override { Events.push_back("clear"); }
  void StartCloseTimer() override { Events.push_back("close timer"); }
  void EndPDFMessage() override { Events.push_back("end pdf"); }
};

// The window as the program makes it: the road's background work runs on a thread of its own
// while the main thread (a queue of posted work) goes on serving what is posted to it. Keeps the
// threads the work ran on, and the site's calls that came from any thread but the main one.
class TBackgroundSendSite : public TRecordingSendSite {
 public:
  explicit TBackgroundSendSite(TMainThreadQueue& mainThread) : FMainThread(mainThread) {}
  std::thread::id MainThreadID = std::this_thread::get_id();
  std::vector<std::thread::id> BackgroundThreads;
  std::vector<std::string> OffMainCalls;

  void RunInBackground(const std::function<void()>& work) override {
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::thread::id ranOn;
    std::thread worker([&] {
      ranOn = std::this_thread::get_id();
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      finished = true;
      FMainThread.Post([] {});
    });
    FMainThread.PumpUntil([&] { return finished.load(); }, std::chrono::minutes(5));
    worker.join();
    BackgroundThreads.push_back(ranOn);
    if (failure) std::rethrow_exception(failure);
  }
  std::string SignMessageRemotely(THL7ComboBase& combo) override {
    Note("SignMessageRemotely");
    return TRecordingSendSite::SignMessageRemotely(combo);
  }
  bool Preview(const std::string& batch) override {
    Note("Preview");
    return TRecordingSendSite::Preview(batch);
  }
  bool Dialog(TSendDialogKind kind, const std::string& text,
              TSendDialogButtons buttons) override {
    Note("Dialog");
    return TRecordingSendSite::Dialog(kind, text, buttons);
  }
  TRef<IHL7XCN> LoggedInUser() override {
    Note("LoggedInUser");
    return TRecordingSendSite::LoggedInUser();
  }

 private:
  void Note(const char* call) {
    if (std::this_thread::get_id() != MainThreadID) OffMainCalls.push_back(call);
  }
  TMainThreadQueue& FMainThread;
};

// A complete referral: Jane Citizen, born 1970, to Sam Specialist, titled "Referral Letter",
// written by Alice Author.
inline void FillReferralDocument(TRecordingSendSite& site) {
  site.Document = CreateModelComposedDocument();
  site.User = TextToXCN("0487654A^Author^Alice");
  IComposedDocument& document = *site.Document;
  TRef<IHL7XPN> name = document.Patient()->GetPatient_Name(0);
  name->SetFamilyName("Citizen");
  name->SetGivenName("Jane");
  document.Patient()->SetDate_Of_Birth("19700101");
  document.SetAddressee(TextToXCN("0412345B^Specialist^Sam"));
  document.SetTitle("Referral Letter");
  document.SetBodyFT("Dear Doctor,\r\nThank you for seeing Jane.");
}

}  // namespace halyard
