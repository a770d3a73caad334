/*
 * Carries one order from first rendering to sent message, with the order text in FOrderHL7String
 * as the state the steps share. Contact edits parse that text, change its PID, store it again and
 * render it, and the rendering reads the contact values back from the result. OK() runs the send
 * steps in a fixed order: consent check, consent written, signing, printing, start of the send.
 * The signed text goes to FSentMessage alone, so a repeated Send starts from the unsigned order.
 * DoSendComplete() takes the outcome and sets the captions and flags the view reads again.
 */
#include "dialogs_ui/orders/OrderPreviewPresenter.h"

#include <utility>

#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/FrameworkConfigIntf.h"
#include "config/OrderConfig.h"
#include "config/PrintingConfig.h"
#include "connection/ServerBase.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7TypesSegmentAssign.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7MobileNumbers.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/generators/ebhtmlORM.h"
#include "html/style/UHTMLDisplayParams.h"
#include "orders/OrderHubConsent.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

namespace {

// A home number entry with this use code and the equipment type below is the one that holds an
// email address.
constexpr const char* kOrderPreviewNetUse = "NET";
constexpr const char* kOrderPreviewInternet = "Internet";
constexpr const char* kOrderPreviewMobilePrefix = "04";
// With the two-digit prefix this makes a ten-digit mobile: 04 and 12345678 give 0412345678.
constexpr std::size_t kOrderPreviewLongestSubscriberPart = 8;

TConsentChoice OrderPreviewPreset(TConsentDefault value) {
  switch (value) {
    case TConsentDefault::cdYes:
      return TConsentChoice::Yes;
    case TConsentDefault::cdNo:
      return TConsentChoice::No;
    default:
      // An undefined default selects neither button, so the user has to choose once there is an
      // address or number.
      return TConsentChoice::None;
  }
}

// The home-mobile entry of the PID's home numbers, when it has one.
TRef<IHL7XTN> OrderPreviewHomeMobile(const TRef<IPID>& pid) {
  // `pid` must not be null here; the caller tests it first. The first matching entry wins.
  for (std::int32_t index = 0; index < pid->GetPhone_Number_Home_Count(); ++index) {
    TRef<IHL7XTN> xtn = pid->GetPhone_Number_Home(index);
    if (XTNFillsSlot(xtn, TXTNType::xtHomeMobile)) return xtn;
  }
  return nullptr;
}

TRef<IPID> OrderPreviewFirstPID(THL7ComboBase& combo) {
  // Stays null when the order has no PID, which callers test. Otherwise it refers to the segment
  // inside `combo`, so changes made through it show up in the combo's text.
  TRef<IPID> pid;
  combo.HL7Decoder().FirstOfSegmentType<IPID>("PID", pid);
  return pid;
}

std::string OrderPreviewSign(THL7ComboBase& combo, bool& wasSigned, TSignatureType type) {
  return GetPKISigner()->SignORMMessage(combo, wasSigned, type, nullptr);
}

}  // namespace

TOrderPreviewSettings ReadOrderPreviewSettings() {
  TOrderPreviewSettings settings;
  const TRef<IFrameworkConfig> config = FrameworkConfig();
  settings.EmailDefault = config->OrderConfig()->GetOrderHubSendEmailDefault();
  settings.SMSDefault = config->OrderConfig()->GetOrderHubSendSMSDefault();
  settings.OrdersPrinter = config->VirtualPrinters()->GetOrdersPrinter();
  // Without a PKI configuration SignMessages keeps its default, false, and the order goes out
  // unsigned.
  if (TRef<IPKIConfig> pki = GetPKIConfig()) {
    settings.SignMessages = pki->GetPKI_SignMessages();
    settings.SignatureType = pki->GetPKI_SignatureType();
  }
  const TRef<IFramework> framework = Framework();
  // Each link of this chain may be null; a gap anywhere ends as no right to send medical reports.
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  const TRef<IHL7Security> rights = login ? login->UserRights() : nullptr;
  settings.MaySendMedicalReports = rights && rights->CanSend_Medical_Reports();
  return settings;
}

TOrderPreviewPresenter::TOrderPreviewPresenter(const TOrderPreviewRequest& request,
                                               TOrderPreviewServices services)
    : FServices(std::move(services)),
      FConnection(request.connection),
      FPreviewPID(request.previewPID),
      FOrderHL7String(request.orderMessage),
      FOrderHubUploadConsentWithdrawn(request.orderHubUploadConsentWithdrawn),
      FOrderCountRequested(request.orderCountRequested) {
  // `services` has been moved from by now, so the member is the one to ask.
  FSettings = FServices.ReadSettings ? FServices.ReadSettings() : ReadOrderPreviewSettings();
  FChosenPrinter = FSettings.OrdersPrinter;
  // The configured choice is the user's choice until changed: it is written on Send as a click
  // would be. Without the upload there is no consent to choose.
  if (!FOrderHubUploadConsentWithdrawn) {
    FEmailChoice = OrderPreviewPreset(FSettings.EmailDefault);
    FSMSChoice = OrderPreviewPreset(FSettings.SMSDefault);
    if (FEmailChoice != TConsentChoice::None || FSMSChoice != TConsentChoice::None)
      FIsConsentChanged = true;
  }
}

// Neither settings nor order text are loaded: the HTML is shown as given and OK() answers true at
// once.
TOrderPreviewPresenter::TOrderPreviewPresenter(const std::string& html,
                                               TOrderPreviewServices services)
    : FServices(std::move(services)), FOrderHTMLString(html), FIsPreviewOnly(true) {
  FOKCaption = kPrintCaption;
}

TOrderPreviewPresenter::~TOrderPreviewPresenter() = default;

void TOrderPreviewPresenter::Changed() {
  // The view is optional; without one the state still changes but nobody is told.
  if (FView) FView->StateChanged();
}

bool TOrderPreviewPresenter::ConsentEmailNotification() const {
  // None counts as no consent, just as No does, and a withdrawn upload consent overrides a Yes.
  return FEmailChoice == TConsentChoice::Yes && !FOrderHubUploadConsentWithdrawn;
}

bool TOrderPreviewPresenter::ConsentSMSNotification() const {
  return FSMSChoice == TConsentChoice::Yes && !FOrderHubUploadConsentWithdrawn;
}

bool TOrderPreviewPresenter::TakeMobileCaretToEnd() {
  // Reading clears the flag, so the caret is moved once for each refusal and later refreshes leave
  // it alone.
  return std::exchange(FMobileCaretToEnd, false);
}

void TOrderPreviewPresenter::SetConsentEmailAddress(const std::string& value) {
  // The value and the edit text move together, so after a rendering the edit shows what the order
  // holds.
  FConsentEmailAddress = value;
  FEmailEdit = value;
}

void TOrderPreviewPresenter::SetConsentMobileNumber(const std::string& value) {
  FConsentMobileNumber = value;
  FMobileEdit = value;
}

std::vector<std::string> TOrderPreviewPresenter::PrinterList(
    const std::vector<std::string>& installed) {
  // The placeholder is always entry 0: two installed printers give a list of three.
  std::vector<std::string> list{kDefaultOrdersPrinter};
  list.insert(list.end(), installed.begin(), installed.end());
  return list;
}

// ---------------------------------------------------------------------------------------------
// Rendering

bool TOrderPreviewPresenter::RenderOrderHTML(TPathStylesheetType type, bool firstRendering) {
  // Old HTML goes first, in the text and in the view, so a rendering that fails leaves a blank
  // page and not an outdated one.
  FOrderHTMLString.clear();
  if (FView) FView->ShowHTML("");
  if (FOrderHL7String.empty()) return false;
  const TRef<IORMAccess> access = CreateORMAccess(FOrderHL7String);
  const TRef<IORMDisplayParams> params = MakeRef<TORMDisplayParams>();
  params->SetPrintType(type);
  params->SetEmbedBarcodeImages(true);
  params->SetShowButtons(false);
  if (type == PrePrinted) params->SetUsePrePrintMultiple(true);
  const TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
  generator->SetORM(access->ORM());
  FOrderHTMLString = generator->RenderHTML(params);
  if (FOrderHTMLString.empty()) return false;

  // The contact values come from the same text that was just rendered, so page and edits agree.
  THL7ComboBase combo;
  combo.LoadFromString(FOrderHL7String);
  const TRef<IPID> pid = OrderPreviewFirstPID(combo);
  std::string email;
  for (std::int32_t index = 0; pid && index < pid->GetPhone_Number_Home_Count(); ++index) {
    email = pid->GetPhone_Number_Home(index)->GetEmailAddress();
    // The first entry with an address wins; with none, `email` ends empty.
    if (!email.empty()) break;
  }
  SetConsentEmailAddress(email);
  // Text in the edit takes precedence over the PID, so a half-typed number such as 0412 survives
  // the rendering that each key causes. Only an empty edit is filled from the PID: area code 04
  // and number 12345678 give 0412345678.
  std::string mobile = FMobileEdit;
  if (mobile.empty() && pid) {
    const TRef<IHL7XTN> entry = OrderPreviewHomeMobile(pid);
    if (entry && !entry->GetPhoneNumber().empty())
      mobile = entry->GetAreaCode() + entry->GetPhoneNumber();
  }
  SetConsentMobileNumber(mobile);
  // Kept from the first rendering alone: these are the values a click on No puts back, so later
  // renderings must not overwrite them.
  if (firstRendering) {
    FOrigConsentEmailAddress = FConsentEmailAddress;
    FOrigConsentMobileNumber = FConsentMobileNumber;
  }
  return true;
}

void TOrderPreviewPresenter::ShowRendering(TPathStylesheetType type) {
  if (RenderOrderHTML(type, false) && FView) FView->ShowHTML(FOrderHTMLString);
}

void TOrderPreviewPresenter::Show() {
  // No order text exists in this mode, so rendering would only clear the HTML that was given.
  if (FIsPreviewOnly) {
    if (FView) FView->ShowHTML(FOrderHTMLString);
    Changed();
    return;
  }
  // Plain paper matches the initial FPlainPaper; `true` records the original contact values.
  if (RenderOrderHTML(QDPrintFullPage, true) && FView) FView->ShowHTML(FOrderHTMLString);
  Changed();
}

void TOrderPreviewPresenter::SetPlainPaper(bool plain) {
  if (FPlainPaper == plain) return;
  // Set before rendering, because OrderSSType() derives the stylesheet from it.
  FPlainPaper = plain;
  ShowRendering(OrderSSType());
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Contact details

bool TOrderPreviewPresenter::EditOrderPID(const std::function<void(THL7ComboBase& combo)>& edit) {
  THL7ComboBase combo;
  combo.LoadFromString(FOrderHL7String);
  const TRef<IPID> pid = OrderPreviewFirstPID(combo);
  // The edits look the PID up again and use it without a null test; this check is what allows
  // that. The order text is still untouched at this point.
  if (!pid) return false;
  edit(combo);
  // Runs after the edit, so the request form's PID and the order carry the same contact details.
  // It is skipped when the request brought no PID.
  if (FPreviewPID) AssignPID(pid, FPreviewPID, false, THL7Version::hl7v2_3_1);
  FOrderHL7String = combo.AsString();
  return true;
}

void TOrderPreviewPresenter::AfterContactChange(bool pidFound) {
  // The flag set here makes OK() write the consent segment again, with the new address or number.
  if (pidFound && RenderOrderHTML(OrderSSType(), false)) {
    if (FView) FView->ShowHTML(FOrderHTMLString);
    FIsConsentChanged = true;
  } else {
    FIsConsentChanged = false;
  }
}

void TOrderPreviewPresenter::ApplyEmailChange(const std::string& address) {
  // `address` may be FEmailEdit itself, which the rendering in AfterContactChange() overwrites, so
  // it is used only inside the edit.
  const bool found = EditOrderPID([&address](THL7ComboBase& combo) {
    const TRef<IPID> pid = OrderPreviewFirstPID(combo);
    for (std::int32_t index = 0; index < pid->GetPhone_Number_Home_Count(); ++index) {
      const TRef<IHL7XTN> xtn = pid->GetPhone_Number_Home(index);
      if (xtn->GetTelecommunicationUseCode() != kOrderPreviewNetUse ||
          xtn->GetTelecommunicationEquipmentType() != kOrderPreviewInternet)
        continue;
      xtn->SetEmailAddress(address);
      // The full number is rebuilt from the entry after the address is set, so both fields show
      // the new address.
      xtn->SetFullNumber(Trim(XTNToDisplayText(xtn)));
    }
  });
  AfterContactChange(found);
}

void TOrderPreviewPresenter::ApplyMobileChange(const std::string& subscriberPart) {
  // FMobileEdit must already hold the new text when this is called, since the rendering that
  // follows takes a non-empty edit as the number.
  const bool found = EditOrderPID([&subscriberPart](THL7ComboBase& combo) {
    const TRef<IPID> pid = OrderPreviewFirstPID(combo);
    const TRef<IHL7XTN> mobile =
        pid->GetPhone_Number_Home_List()->GetSpecificItem(TXTNType::xtHomeMobile);
    mobile->SetPhoneNumber(subscriberPart);
    // The subscriber part is what follows the mobile prefix: the prefix goes with it, so that
    // the stored number is the number typed.
    if (!subscriberPart.empty()) mobile->SetAreaCode(kOrderPreviewMobilePrefix);
  });
  AfterContactChange(found);
}

void TOrderPreviewPresenter::EmailKeyUp(const std::string& editText) {
  FEmailEdit = editText;
  // Keys that leave the text as it was, such as the arrows, cause no new rendering.
  if (editText != FConsentEmailAddress) ApplyEmailChange(editText);
  Changed();
}

bool TOrderPreviewPresenter::MobileKeyAccepted(int character) {
  // Ctrl+V arrives as a character code of its own, so a paste gets through although letters do
  // not.
  return (character >= '0' && character <= '9') || character == kOrderPreviewBackspace ||
         character == kOrderPreviewCtrlV;
}

void TOrderPreviewPresenter::MobileKeyUp(const std::string& editText, int key) {
  FMobileEdit = editText;
  const std::string normalised = NormaliseMobileNumber(editText);
  // Releasing Ctrl usually ends a paste, so the edit is tidied then; during plain typing it is
  // left as typed.
  if (key == kOrderPreviewCtrlKey) FMobileEdit = normalised;
  const std::string subscriber = MobileNumberSubscriberPart(normalised);
  // The limit applies to the part after the prefix: 12345678 has eight digits and is stored, a
  // ninth is refused.
  if (subscriber.size() <= kOrderPreviewLongestSubscriberPart) {
    ApplyMobileChange(subscriber);
  } else {
    // A refused number leaves the order alone and puts back the last accepted one. The caret flag
    // is set before Changed() so that the view finds it during that refresh.
    FMobileEdit = FConsentMobileNumber;
    FMobileCaretToEnd = true;
  }
  Changed();
}

void TOrderPreviewPresenter::EmailChoiceClicked(TConsentChoice choice) {
  FEmailChoice = choice;
  FIsConsentChanged = true;
  if (choice == TConsentChoice::No) {
    // Refusing email undoes what was typed: the original address returns to the edit and, if it
    // differs, to the order.
    FEmailEdit = FOrigConsentEmailAddress;
    if (FEmailEdit != FConsentEmailAddress) ApplyEmailChange(FEmailEdit);
  }
  Changed();
}

void TOrderPreviewPresenter::SMSChoiceClicked(TConsentChoice choice) {
  FSMSChoice = choice;
  FIsConsentChanged = true;
  if (choice == TConsentChoice::No) {
    // The original number goes back into the edit before the change is applied, because the
    // rendering reads the edit.
    FMobileEdit = FOrigConsentMobileNumber;
    ApplyMobileChange(MobileNumberSubscriberPart(NormaliseMobileNumber(FMobileEdit)));
  }
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Send

std::vector<std::string> TOrderPreviewPresenter::ConsentErrors() const {
  std::vector<std::string> errors;
  // With the upload consent withdrawn the choices are hidden, so nothing can be demanded of the
  // user.
  if (!ConsentVisible()) return errors;
  // Each channel yields one error at most. An address with no choice made asks for confirmation,
  // Yes with an empty or malformed address asks for a valid one, and No passes whatever the edit
  // holds.
  if (FEmailChoice == TConsentChoice::None && !FEmailEdit.empty())
    errors.emplace_back(kConfirmEmailConsent);
  if (FEmailChoice == TConsentChoice::Yes &&
      (FEmailEdit.empty() || !IsValidEmailAddress(FEmailEdit)))
    errors.emplace_back(kEnterValidEmailAddress);
  if (FSMSChoice == TConsentChoice::None && !FMobileEdit.empty())
    errors.emplace_back(kConfirmSMSConsent);
  if (FSMSChoice == TConsentChoice::Yes &&
      (FMobileEdit.empty() || !IsAustralianMobileNumber(FMobileEdit)))
    errors.emplace_back(kEnterValidMobile);
  return errors;
}

void TOrderPreviewPresenter::WriteConsent() {
  THL7ComboBase combo;
  combo.LoadFromString(FOrderHL7String);
  TOrderHubConsentValues values;
  values.UploadConsent = !FOrderHubUploadConsentWithdrawn;
  values.EmailConsent = ConsentEmailNotification();
  values.SMSConsent = ConsentSMSNotification();
  values.EMailAddress = FConsentEmailAddress;
  values.MobileNumber = FConsentMobileNumber;
  const TRef<IOrderHubConsent> consent = OrderHubConsent();
  // One consent entry for each requested order, groups 0 to count - 1: a count of 3 writes groups
  // 0, 1 and 2, and a count of 0 writes none.
  for (int group = 0; group < FOrderCountRequested; ++group) consent->Write(combo, group, values);
  FOrderHL7String = combo.AsString();
}

bool TOrderPreviewPresenter::SignForSending() {
  // The unsigned text is what gets sent unless signing below replaces it.
  FSentMessage = FOrderHL7String;
  // Signing needs both the setting and the user's right; with either absent this still counts as
  // success.
  if (!FSettings.SignMessages || !FSettings.MaySendMedicalReports) return true;
  // Shown when the signer reports failure without throwing; an exception puts its own message
  // here.
  std::string reason = kPKISigningFailed;
  bool wasSigned = false;
  std::string text;
  try {
    THL7ComboBase combo;
    combo.LoadFromString(FOrderHL7String);
    text = FServices.Sign ? FServices.Sign(combo, wasSigned, FSettings.SignatureType)
                          : OrderPreviewSign(combo, wasSigned, FSettings.SignatureType);
  } catch (const Exception& e) {
    // The signer may have set the flag before it threw, so it is cleared to make the failure
    // count.
    wasSigned = false;
    reason = e.Message();
  }
  if (!wasSigned) {
    if (FView) FView->ShowError(Format(kOrderNotSigned, {reason}));
    return false;
  }
  FSentMessage = text;
  return true;
}

void TOrderPreviewPresenter::Print() {
  if (!FServices.Printer) return;
  IOrderPreviewPrinter& printer = *FServices.Printer;
  // The placeholder is no real printer name, so it selects the session default and is not passed
  // to the printer setup.
  const bool placeholder = IsDefaultPrinterName(FChosenPrinter);
  if (placeholder)
    printer.ResetCurrentPrinterToSessionDefault();
  else
    printer.ApplyPrinterSetup(FChosenPrinter);
  // INT_MAX lies beyond any last page, so the whole document is printed.
  printer.PrintHTML(FOrderHTMLString, TOrderPrintMargins{}, 1, INT_MAX);
  // The index is read after the reset, so it is the position of the printer actually used.
  if (placeholder) printer.SetLastSelectedPrinter(printer.CurrentPrinterIndex());
}

void TOrderPreviewPresenter::StartSending() {
  TOrderSendJob job;
  job.HL7Message = FSentMessage;
  // Without a connection the job keeps an empty host and port -1.
  if (FConnection) {
    job.Host = FConnection->GetHost();
    job.Port = FConnection->GetPort();
    if (auto aware = Supports<IHL7UnicodeAwareHL7Connect>(FConnection))
      job.UnicodeAware = aware->UnicodeAware();
  }
  // Set before the start, so that OK() refuses a second send meanwhile and an outcome delivered
  // during the start call is not overwritten afterwards.
  FSending = true;
  FOKCaption = kSendingCaption;
  Changed();
  // The callback holds no ownership, so it does not keep the presenter alive; it tests this
  // pointer before touching `this`.
  const std::weak_ptr<int> alive = FAlive;
  TOrderSendDone done = [this, alive](bool success, const std::string& error) {
    if (alive.lock()) DoSendComplete(success, error);
  };
  const TOrderSendStart& start = FServices.Send ? FServices.Send : OrderSendingEntry();
  if (!start) {
    // Failing to start takes the same way as a failed delivery, which clears FSending and brings
    // the Send button back.
    DoSendComplete(false, kOrderSendingNotAvailable);
    return;
  }
  // A start that answers false never calls `done`, so the outcome is reported here, and only once.
  if (!start(job, done)) DoSendComplete(false, "The sending thread could not be started");
}

void TOrderPreviewPresenter::StoreOrdersPrinter() {
  if (FServices.StoreOrdersPrinter)
    FServices.StoreOrdersPrinter(FChosenPrinter);
  else
    FrameworkConfig()->VirtualPrinters()->SetOrdersPrinter(FChosenPrinter);
}

bool TOrderPreviewPresenter::OK() {
  // The only case that closes the form; with an order, OK answers false and the form stays open
  // for the outcome or a reprint.
  if (FIsPreviewOnly) return true;
  if (FSending) return false;
  if (FOrderHL7String.empty()) {
    if (FView) FView->ShowError(kNoOrderToSend);
    return false;
  }
  // The view is asked even when the list is empty, and again before a reprint.
  if (FView && !FView->CanProceed(ConsentErrors())) return false;
  if (FSendComplete) {
    // A reprint: what was sent, on the printer chosen now.
    StoreOrdersPrinter();
    Print();
    return false;
  }
  // Consent has to be in the text before signing, since the signer works on FOrderHL7String as it
  // stands.
  if (FIsConsentChanged) WriteConsent();
  StoreOrdersPrinter();
  // Signing comes first: an order that cannot be signed is neither printed nor sent.
  if (!SignForSending()) {
    Changed();
    return false;
  }
  Print();
  // Returns before the outcome is known in the usual case; DoSendComplete() finishes the job.
  StartSending();
  return false;
}

void TOrderPreviewPresenter::DoSendComplete(bool success, const std::string& errorMessage) {
  FSending = false;
  FSendComplete = success;
  // Once the order has gone, the consent controls lock; after a failure they stay open for another
  // try.
  FConsentEnabled = !success;
  if (success) {
    FOKCaption = kReprintCaption;
    FCancelCaption = kCloseCaption;
  } else {
    FOKCaption = kSendCaption;
  }
  // All flags and captions are set by now, and the error comes last, so the form already offers
  // Send again when the message appears.
  Changed();
  if (!success && FView) FView->ShowError(kUnableToSendMessage + errorMessage);
}

TOrderPreviewOutcome TOrderPreviewPresenter::Outcome(bool accepted) const {
  TOrderPreviewOutcome outcome;
  outcome.accepted = accepted;
  // The caption doubles as the record of a successful send: only DoSendComplete() sets it to
  // Close, so a change to that assignment changes this result too.
  outcome.sent = FCancelCaption == kCloseCaption;
  outcome.consentChanged = FIsConsentChanged;
  // The unsigned text, including any contact and consent changes; the signed one is in
  // FSentMessage.
  outcome.orderMessage = FOrderHL7String;
  return outcome;
}

}  // namespace halyard
