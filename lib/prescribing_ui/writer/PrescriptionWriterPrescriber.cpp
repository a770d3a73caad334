// The prescriber and whether electronic prescribing is offered: the prescriber's staff record,
// the local checks of the two national identifiers, the server's status asked on the thread
// pool, the status display, the prescriber editor and the treatment site.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <exception>
#include <mutex>
#include <utility>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "logging/ebStatusManager.h"
#include "medication/URxPack.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescriptionInterpreter.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

namespace {

constexpr const char* kStatusQueryWhere = "TPrescriptionWriterPrescriber.StatusQuery";

constexpr const char* kEPrescribingStatusLocation =
    "TfrmPrescriptionWriter.UpdateEPrescribingStatus";

// The staff record kind of the identifier, or "" when the record has none.
std::string WriterSTFIdentifier(const TRef<ISTF>& stf, TCXType kind) {
  TRef<IHL7CX> cx;
  if (!stf || !stf->GetStaff_ID_Code_List()->FindCompatibleItem(kind, cx) || !cx) return {};
  return cx->GetIDNumber();
}

std::string WriterPatientIHI(const TRef<IPID>& pid) {
  TRef<IHL7CX> cx;
  if (!pid ||
      !pid->GetInternal_ID_List()->FindCompatibleItem(
          TCXType::cxAUNationalUniqueIndividualIdentifier, cx) ||
      !cx)
    return {};
  return cx->GetIDNumber();
}

// The status query as a job of the global thread pool.
class TEPrescribingStatusJob : public TPxaThreadHandler {
 public:
  explicit TEPrescribingStatusJob(std::function<void()> job) : FJob(std::move(job)) {}
  void ExecuteInThread(TPxaThread&) override { FJob(); }

 private:
  std::function<void()> FJob;
};

}  // namespace

const char* PrescribingErrorStateText(TPrescribingErrorState state) {
  switch (state) {
    case TPrescribingErrorState::dsUnknown:
      return "Unable to determine state";
    case TPrescribingErrorState::dsNoIHI:
      return "No Patient IHI";
    case TPrescribingErrorState::dsNoHPII:
      return "No Provider HPI-I";
    case TPrescribingErrorState::dsInactiveIHI:
      return "Patient IHI Must be Valid and Active";
    case TPrescribingErrorState::dsEPrescribingServiceUnavailablel:
      return "ePrescibing Service Unavailable";
    case TPrescribingErrorState::dsUnableToRetrieveProviderDetails:
      return "Unable to Retrieve Provider Details";
  }
  return "";
}

std::string EPrescribingDisabledText(const TPrescribingErrorStates& states) {
  std::string text = kEPrescribingDisabledPrefix;
  // The set is ordered by the enumeration, which is the order the reasons are shown in.
  for (TPrescribingErrorState state : states) {
    text += "[";
    text += PrescribingErrorStateText(state);
    text += "]";
  }
  return text;
}

// ---- The status queries' way back

class TEPrescribingQueries::TLink : public TebInterfacedObject {
 public:
  std::mutex Lock;
  // Null once the writer has gone; the jobs post only while it is there.
  std::unique_ptr<IMainThreadDispatcher> Dispatcher;
  // Main thread only.
  bool Alive = true;
  std::uint64_t Latest = 0;
};

TEPrescribingQueries::TEPrescribingQueries() : FLink(MakeRef<TLink>()) {
  Runner = [](std::function<void()> job) {
    try {
      return DispatchToGlobalThreadPool(MakeRef<TEPrescribingStatusJob>(std::move(job)));
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      return false;  // the pool has been shut down
    }
  };
}

TEPrescribingQueries::~TEPrescribingQueries() {
  std::unique_ptr<IMainThreadDispatcher> dispatcher;
  {
    std::lock_guard<std::mutex> guard(FLink->Lock);
    dispatcher = std::move(FLink->Dispatcher);
    FLink->Alive = false;
  }
  // Destroyed here, on the main thread: answers still queued in it are dropped.
  dispatcher.reset();
}

void TEPrescribingQueries::Forget() {
  FLink->Latest = ++FNumber;
}

bool TEPrescribingQueries::Start(TQuery query, TApply apply) {
  Forget();
  const std::uint64_t number = FNumber;
  {
    std::lock_guard<std::mutex> guard(FLink->Lock);
    if (!FLink->Dispatcher) {
      try {
        FLink->Dispatcher = CreateMainThreadDispatcher();
      } catch (const std::exception&) {
        PassOnOutOfMemory();
        return false;
      }
    }
  }
  const TRef<TLink> link = FLink;
  auto job = [link, number, query = std::move(query), apply = std::move(apply)] {
    // The asker's answer is made before the query, so that bringing it asks for no memory.
    struct TAnswer {
      TEPrescribingStatus Status;
      // The query's failure (the failure of memory made in advance when memory ran out).
      std::shared_ptr<const Exception> Failure;
    };
    auto answer = std::make_shared<TAnswer>();
    auto prepare = [&]() -> std::unique_ptr<TPreparedWork> {
      std::lock_guard<std::mutex> guard(link->Lock);
      if (!link->Dispatcher) return nullptr;
      return link->Dispatcher->Prepare([link, number, apply, answer] {
        if (!link->Alive || link->Latest != number) return;
        static const std::string none;
        apply(answer->Status, answer->Failure != nullptr,
              answer->Failure ? answer->Failure->Message() : none);
      });
    };
    std::unique_ptr<TPreparedWork> post;
    RunWithoutRaising(kStatusQueryWhere, [&] { post = prepare(); });
    // The top of a pooled status query: its failure goes to the asker with its message.
    answer->Failure = RunKeepingFailure([&] { answer->Status = query(); });
    RunWithoutRaising(kStatusQueryWhere, [&] {
      if (!post) post = prepare();
      std::lock_guard<std::mutex> guard(link->Lock);
      if (link->Dispatcher && post) link->Dispatcher->PostPrepared(std::move(post));
    });
  };
  if (!Runner || !Runner(std::move(job))) {
    Forget();
    return false;
  }
  return true;
}

// ---- The prescriber

TRef<ISTF> TPrescriptionWriterPresenter::SelectedPrescriberSTF() {
  const TRef<IHL7XCN> provider = SelectedPrescriber();
  const std::string providerNumber = provider ? provider->GetIDNumber() : std::string();
  if (providerNumber.empty()) return nullptr;
  try {
    return Supports<ISTF>(HL7STFCache()->STFFromProviderNo(providerNumber, "UPIN", false, true));
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The cache is shut down or not served: the same as a provider without a record.
    if (const TRef<IebLog> log = FrameworkLog()) {
      log->SendString(2, "Unable to retrieve the prescriber's staff record", e.what());
    }
    return nullptr;
  }
}

void TPrescriptionWriterPresenter::cbPrescribersChange() {
  // The new prescriber replaces the old one whole: no detail of the one before may print under
  // the new name. Without a record there is no prescriber, validation refuses the script, and
  // it cannot be saved or printed until a prescriber loads.
  const bool loaded =
      TPrescriberInterpreter::ReplacePrescriber(SelectedPrescriberSTF(), FPrescriptionData);
  ApplyPrescriberLoaded(loaded);
  UpdateEPrescribingStatus();
}

void TPrescriptionWriterPresenter::UserChanged() {
  if (!FPrescriptionData) return;
  SelectPrescriptionPrescriber();
  cbPrescribersChange();
}

void TPrescriptionWriterPresenter::ApplyPrescriberLoaded(bool loaded) {
  TWriterControls& c = FControls;
  const TPrescriptionStatusType status = FPrescriptionData->GetPrescriptionStatusType();
  const bool previewAllowed = status == TPrescriptionStatusType::pstNew ||
                              status == TPrescriptionStatusType::pstEdit ||
                              status == TPrescriptionStatusType::pstReissue;
  c.btnSaveAndPrint.SetEnabled(loaded);
  c.actSaveAndPrint.SetEnabled(loaded);
  c.btnPrintPreview.SetEnabled(loaded && previewAllowed);
  c.actPrintPreview.SetEnabled(loaded && previewAllowed);
}

void TPrescriptionWriterPresenter::UpdateEPrescribingStatus() {
  using enum TPrescribingErrorState;
  TWriterControls& c = FControls;
  TPrescribingErrorStates states{dsUnknown};

  const TRef<ISTF> stf = SelectedPrescriberSTF();
  if (stf) {
    if (WriterSTFIdentifier(stf, TCXType::cxAUNationalProviderIdentifier).empty()) {
      states.insert(dsNoHPII);
    }
    const TRef<IPrescriber> prescriber = FPrescriptionData->GetPrescriber();
    c.lblARN.SetCaption(AuthorityNumberLabel(prescriber ? prescriber->GetState() : std::string()));
  } else {
    states.insert(dsUnableToRetrieveProviderDetails);
  }

  const TRef<IPID> pid = FPrescriptionData->GetPID();
  const std::string ihi = WriterPatientIHI(pid);
  if (ihi.empty()) states.insert(dsNoIHI);
  const std::string homePatientID = pid ? GetHomePatientID(pid) : std::string();

  // An answer still on its way was asked for another prescriber: it must not decide this one.
  FEPrescribingQueries.Forget();
  // A new prescription is on paper until the server has said yes for this prescriber and
  // patient; an existing script keeps what it is.
  if (FPrescriptionData->GetPrescriptionStatusType() == TPrescriptionStatusType::pstNew) {
    DisableNewEPrescribing();
  }
  ShowEPrescribingStatus(states);
  if (states != TPrescribingErrorStates{dsUnknown}) return;

  const bool started = FEPrescribingQueries.Start(
      [ihi, homePatientID] { return QueryEPrescribingStatus(ihi, homePatientID); },
      [this](const TEPrescribingStatus& status, bool failed, const std::string& error) {
        ApplyEPrescribingAnswer(status, failed, error);
      });
  if (!started) ApplyEPrescribingAnswer({}, true, "no worker to ask the server");
}

void TPrescriptionWriterPresenter::ApplyEPrescribingAnswer(const TEPrescribingStatus& status,
                                                           bool failed, const std::string& error) {
  using enum TPrescribingErrorState;
  if (failed) {
    if (const TRef<IebLog> log = FrameworkLog()) {
      log->SendString(2, kEPrescribingStatusLocation, error);
    }
    // Nothing is known: a new prescription stays on paper, an existing script as it is.
    if (FPrescriptionData->GetPrescriptionStatusType() == TPrescriptionStatusType::pstNew) {
      DisableNewEPrescribing();
    }
    ShowEPrescribingStatus({dsUnknown});
    return;
  }
  TPrescribingErrorStates states;
  if (!status.IHIStatus) states.insert(dsInactiveIHI);
  if (!status.EPrescribingOnline) states.insert(dsEPrescribingServiceUnavailablel);
  SetEPrescribingEnabled(states.empty());
  ShowEPrescribingStatus(states);
}

void TPrescriptionWriterPresenter::DisableNewEPrescribing() {
  TWriterControls& c = FControls;
  SetEPrescribingEnabled(false);
  if (c.sbElectronic.Checked()) {
    c.sbPaper.SetChecked(true);
    actPrescriptionSelectionExecute();
  }
}

void TPrescriptionWriterPresenter::ShowEPrescribingStatus(const TPrescribingErrorStates& states) {
  TWriterControls& c = FControls;
  // The picture's entries stand for the shared image list's icons 0 and 1.
  if (c.imgStatusEPrescribing.Items().empty()) {
    c.imgStatusEPrescribing.SetItems({"disabled", "enabled"});
  }
  c.imgStatusEPrescribing.SetItemIndex(-1);
  c.imgStatusEPrescribing.SetItemIndex(FEPrescribingEnabled ? kEPrescribingEnabledIcon
                                                            : kEPrescribingDisabledIcon);
  c.pnlEPrescribing.SetVisible(!FEPrescribingEnabled);
  c.pnlPrescribingType.SetVisible(FEPrescribingEnabled);
  if (!FEPrescribingEnabled) c.lblEPrescribing2.SetCaption(EPrescribingDisabledText(states));
}

void TPrescriptionWriterPresenter::SetEPrescribingEnabled(bool AEnabled) {
  TWriterControls& c = FControls;
  FEPrescribingEnabled = AEnabled;
  if (AEnabled) {
    c.pnlPrescribingType.SetVisible(true);
    const bool isNew = !FPrescriptionData || FPrescriptionData->GetPrescriptionStatusType() ==
                                                 TPrescriptionStatusType::pstNew;
    // An existing script cannot change between paper and electronic.
    c.pnlPrescribingType.SetEnabled(isNew);
    if (isNew) c.pnlPrescribingType.SetHint(kBothPrescribingAvailable);
  } else {
    c.pnlPrescribingType.SetVisible(false);
    c.pnlPrescribingType.SetHint(kOnlyPaperPrescribing);
  }
}

void TPrescriptionWriterPresenter::actPrescriberEditExecute() {
  const TRef<IPrescriber> prescriber = FPrescriptionData->GetPrescriber();
  if (!prescriber) return;
  FView.ShowPrescriberEdit(prescriber);
  FControls.lblARN.SetCaption(AuthorityNumberLabel(prescriber->GetState()));
}

void TPrescriptionWriterPresenter::actPrescriberEditUpdate() {
  FControls.actPrescriberEdit.SetEnabled(FControls.cbPrescribers.ItemIndex() >= 0);
}

// ---- The treatment site

void TPrescriptionWriterPresenter::rbbHospitalClick() {
  TRef<IHL7XCN> site;
  if (!FView.LookupTreatmentSite(site) || !site) return;
  FControls.edtHospital.SetText(XCNToDisplayText(site, false, true, false, false, false));
  FPrescriptionData->SetHospitalProvider(site);
}

void TPrescriptionWriterPresenter::edtHospitalKeyDown(int key) {
  (void)key;  // every key: a site is chosen only through the look-up
  FControls.edtHospital.SetText("");
  FPrescriptionData->SetHospitalProvider(nullptr);
}

void TPrescriptionWriterPresenter::SetPID(const TRef<IPID>& value) {
  FPrescriptionData->SetPID(value);
}

bool IPrescriptionWriterView::LookupTreatmentSite(TRef<IHL7XCN>& site) {
  site = nullptr;
  return false;
}

}  // namespace halyard
