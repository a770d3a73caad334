// Authority, script type and the authority pages: the item works out its authority type from the
// pack and the entered values; the writer shows the matching page, the indication texts, the
// authority script number and the Controlled Drug box.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7client/calls/RxPackIntf.h"
#include "html/xhtml/UHTMLText.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "medication/URxPack.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

namespace {

constexpr const char* kNonScheduledRPBSNote =
    "<p>This is Non-scheduled RPBS Item. Prior approval is required.</p>";
// The paragraph style of the indication pages.
constexpr const char* kIndicationParagraph =
    "<p style=\"font-size:11px;font-family: verdana, arial, sans-serif\">";

// One indication as paragraphs: the indication, then (when asked for and present) its note.
std::string WriterIndicationBlock(const TRef<IRxIndication>& indication, bool includeNote) {
  if (!indication || indication->GetIndication().empty()) return {};
  std::string html = "<p>" + indication->GetIndication() + "</p>";
  if (includeNote && !indication->GetNote().empty()) {
    html += "<p><b>Note: </b></p><p>" + indication->GetNote() + "</p>";
  }
  return html;
}

}  // namespace

// ---- Item events

void TPrescriptionWriterPresenter::AuthorityTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
  if (FisLoading) return;
  TWriterControls& c = FControls;
  if (FPrescriptionData) FPrescriptionData->SetScriptNumber({});
  if (!FPrescriptionMedication) {
    c.pnlAuthority.SetVisible(false);
    c.pnlARN.SetVisible(false);
    return;
  }
  IQDMedicationItem& item = *FPrescriptionMedication;
  SetScriptID({});

  const bool section100Pack = FPack && FPack->IsSection100();
  const auto showPage = [&c](TWriterPage page) {
    c.pcAuthority.SetItemIndex(static_cast<int>(page));
  };
  const auto showAuthority = [&c] {
    c.pnlAuthority.SetVisible(true);
    c.pcAuthority.SetVisible(true);
  };
  const TAuthorityType type = item.GetAuthorityType();
  const bool samePack = FAuthorityAreaBuilt && FAuthorityAreaPack.get() == FPack.get();
  // The clinical-justification memo starts as the indication's plain text and is applied to the
  // item as a change by the prescriber would be. What the prescriber typed over it stays while
  // the area is rebuilt for the same pack: the item announces its authority type again (first
  // as none) on every change of dose, quantity or repeats.
  const auto setJustification = [this, &c, samePack](const std::string& html) {
    TWriterControl& memo = c.mmoClinicalJustification;
    if (!samePack || !FJustificationTyped) {
      FJustificationSet = HTMLToPlainText(html);
      memo.SetText(FJustificationSet);
    }
    mmoClinicalJustificationChange();
  };
  const auto restricted = [&] {
    c.pnlReceivedAuthority.SetVisible(false);
    showPage(TWriterPage::tabRestrictedAuthority);
    item.SetAuthorityIndication({});
    SetScriptID({});
    std::string page;
    if (FPack) {
      item.SetAuthorityIndication(HTMLToPlainText(RestrictedIndicationHTML(FPack, false)));
      page = RestrictedIndicationHTML(FPack, true);
    }
    LoadBrowserHTML(c.webIndications, page);
    showAuthority();
  };
  const auto authorityRequired = [&](TAuthorityType required) {
    c.pnlReceivedAuthority.SetVisible(true);
    c.pnlAuthorityNumber.SetVisible(true);
    showPage(TWriterPage::tabAuthority);
    SetScriptID(GetAuthorityScriptNumber());
    item.SetAuthorityIndication({});
    std::string page;
    if (FPack) {
      if (required == TAuthorityType::authRPBSUnlistedforRepat) {
        page = NonScheduledRPBSNote();
        setJustification(page);
      } else {
        setJustification(AuthorityIndicationHTML(FPack, false));
        page = AuthorityIndicationHTML(FPack, true);
      }
    }
    LoadBrowserHTML(c.webAuthority, page);
    showAuthority();
  };

  switch (type) {
    case TAuthorityType::authInWriting:
      c.pnlReceivedAuthority.SetVisible(false);
      showPage(TWriterPage::tabHandwrittenAuthority);
      item.SetAuthorityIndication({});
      showAuthority();
      break;
    case TAuthorityType::authTelephone:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
    case TAuthorityType::authRPBSUnlistedforRepat:
      authorityRequired(type);
      break;
    case TAuthorityType::authStreamlined:
      c.pnlReceivedAuthority.SetVisible(true);
      showPage(TWriterPage::tabStreamlinedAuthority);
      ApplyStreamlinedAuthoritySelection();
      SetScriptID(GetAuthorityScriptNumber());
      showAuthority();
      break;
    case TAuthorityType::authRestricted:
      restricted();
      break;
    case TAuthorityType::authNone:
      if (section100Pack) {
        restricted();
      } else {
        c.pnlReceivedAuthority.SetVisible(false);
        c.pnlAuthority.SetVisible(false);
        item.SetAuthorityIndication({});
      }
      break;
    case TAuthorityType::authSec100:
      if (!section100Pack) {
        c.pnlReceivedAuthority.SetVisible(false);
        c.pnlAuthority.SetVisible(false);
        item.SetAuthorityIndication({});
      } else {
        c.pnlAuthorityNumber.SetVisible(true);
        c.pnlReceivedAuthority.SetVisible(true);
        showPage(TWriterPage::tabAuthority);
        SetScriptID(GetAuthorityScriptNumber());
        item.SetAuthorityIndication({});
        setJustification(RestrictedIndicationHTML(FPack, false));
        LoadBrowserHTML(c.webAuthority, RestrictedIndicationHTML(FPack, true));
        showAuthority();
      }
      break;
    case TAuthorityType::authAll:
    case TAuthorityType::authEmergency:
    case TAuthorityType::authElectronic:
    case TAuthorityType::authNotSpecified:
      if (section100Pack) {
        restricted();
      } else {
        c.pnlAuthority.SetVisible(false);
      }
      break;
  }

  FAuthorityAreaBuilt = true;
  FAuthorityAreaPack = FPack;

  // The Controlled Drug box lies inside the authority area: a private or authority-free
  // Schedule 8 script shows the area with that box alone.
  if (!FIsSchedule8Medicine) {
    c.pnlARN.SetVisible(false);
  } else if (item.GetPrescriptionType() == TPrescriptionType::ptPrivate ||
             item.GetAuthorityType() == TAuthorityType::authNone) {
    c.pnlAuthority.SetVisible(true);
    c.pcAuthority.SetVisible(false);
    c.pnlReceivedAuthority.SetVisible(false);
    c.pnlARN.SetVisible(true);
  } else {
    c.pnlARN.SetVisible(true);
  }
}

void TPrescriptionWriterPresenter::PrescriptionTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
  if (FisLoading || !FPrescriptionMedication) return;
  TWriterControls& c = FControls;
  IQDMedicationItem& item = *FPrescriptionMedication;
  // The authority changes made here do not rebuild the authority area; the quantity check
  // after the flag is cleared does, once.
  const auto refill = [&] {
    const TPrescriptionType type = item.GetPrescriptionType();
    if (type == TPrescriptionType::ptPrivate) {
      item.SetAuthorityType(TAuthorityType::authNone);
    } else if (FIsCustomDrug) {
      if (const TRef<TRxPack> pack = item.GetPack()) item.SetAuthorityType(pack->AuthorityType());
    } else {
      if (FPack) {
        c.edtQuantity.SetText(FPack->DefaultScriptQuantityExtended());
        const std::string repeats = FPack->PBSRepeats();
        c.edtRepeats.SetText(UpperCase(repeats) == "NIL" ? "0" : repeats);
      } else {
        c.edtQuantity.SetText("1");
        c.edtRepeats.SetText("0");
      }
      // The applied pack decides; an item that kept a pack of its own without one applied
      // answers with that pack.
      if (const TRef<TRxPack> itemPack = item.GetPack()) {
        item.SetAuthorityType((FPack ? FPack : itemPack)->AuthorityType());
      }
    }
    switch (item.GetPrescriptionType()) {
      case TPrescriptionType::ptPrivate:
        c.rbPrivate.SetChecked(true);
        break;
      case TPrescriptionType::ptRPBS:
        c.rbRPBS.SetChecked(true);
        break;
      case TPrescriptionType::ptPBS:
      default:
        c.rbPBS.SetChecked(true);
        break;
    }
  };
  FisLoading = true;
  try {
    refill();
  } catch (...) {
    FisLoading = false;
    throw;
  }
  FisLoading = false;
  UpdateQuantityFlags();
}

void TPrescriptionWriterPresenter::QuantityChanged(IQDMedicationItem* Sender) {
  (void)Sender;
  if (!FisLoading) UpdateQuantityFlags();
}

void TPrescriptionWriterPresenter::RepeatsChanged(IQDMedicationItem* Sender) {
  (void)Sender;
  if (!FisLoading) UpdateQuantityFlags();
}

void TPrescriptionWriterPresenter::RestrictionTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

// ---- Script type

void TPrescriptionWriterPresenter::rbScriptTypeClick(TWriterControl& Sender) {
  // Clearing a button of the group is no choice.
  if (!Sender.Checked() || !FPrescriptionMedication) return;
  FPrescriptionMedication->SetPrescriptionType(static_cast<TPrescriptionType>(Sender.Tag()));
}

// ---- Authority script number

void TPrescriptionWriterPresenter::SetScriptID(const std::string& value) {
  FControls.lblAuthorityScriptNumber.SetCaption(value);
  if (FPrescriptionData) FPrescriptionData->SetScriptNumber(value);
  if (FPrescriptionMedication) FPrescriptionMedication->SetAuthorityFormNumber(value);
}

std::string TPrescriptionWriterPresenter::GetAuthorityScriptNumber() {
  // One number for the life of the writer, however often the authority type changes.
  if (FAuthorityScriptNumber.empty()) FAuthorityScriptNumber = NewAuthorityScriptNumber();
  return FAuthorityScriptNumber;
}

// ---- Indication pages

std::string TPrescriptionWriterPresenter::RestrictedIndicationHTML(const TRef<TRxPack>& APack,
                                                                   bool IncludeNote) {
  if (!APack) return {};
  std::string html = WriterIndicationBlock(APack->GetRestrictedBenefitsIndication(), IncludeNote);
  if (APack->IsSection100()) html += Section100IndicationHTML(APack, IncludeNote);
  return html;
}

std::string TPrescriptionWriterPresenter::Section100IndicationHTML(const TRef<TRxPack>& APack,
                                                                   bool IncludeNote) {
  if (!APack) return {};
  return WriterIndicationBlock(APack->GetS100Indication(), IncludeNote);
}

std::string TPrescriptionWriterPresenter::AuthorityIndicationHTML(const TRef<TRxPack>& APack,
                                                                  bool IncludeNote) {
  if (!APack) return {};
  const TRef<IRxIndication> authority = APack->GetAuthorityIndication();
  std::string html =
      authority && !authority->GetIndication().empty()
          ? WriterIndicationBlock(authority, IncludeNote)
          : WriterIndicationBlock(APack->GetRestrictedBenefitsIndication(), IncludeNote);
  if (APack->IsSection100()) html += Section100IndicationHTML(APack, IncludeNote);
  return html;
}

std::string TPrescriptionWriterPresenter::NonScheduledRPBSNote() { return kNonScheduledRPBSNote; }

std::string TPrescriptionWriterPresenter::HTMLToPlainText(const std::string& HTML) {
  std::string text = HTMLToText(HTML);
  for (const char* tag : {"<div>", "</div>", "<p>", "</p>", "<b>", "</b>"}) {
    text = StringReplace(text, tag, "", rfReplaceAll | rfIgnoreCase);
  }
  return StringReplace(text, "<br>", "\r\n", rfReplaceAll | rfIgnoreCase);
}

void TPrescriptionWriterPresenter::LoadBrowserHTML(TWriterControl& browser,
                                                   const std::string& HTML) {
  const std::string styled =
      StringReplace(HTML, "<p>", kIndicationParagraph, rfReplaceAll | rfIgnoreCase);
  // The texts come from the drug database as markup: the clean-up takes out scripts, frames,
  // plug-ins and event handlers before the page reaches the viewer. A page the clean-up refuses
  // comes back empty and shows as an empty page, as a missing one does.
  browser.SetText(styled.empty() ? std::string() : TidyHTMLToXHTML(styled));
}

// ---- Streamlined authorities

void TPrescriptionWriterPresenter::ApplyStreamlinedAuthoritySelection() {
  const TWriterControl& grid = FControls.grdStreamlinedAuthority;
  const int index = grid.ItemIndex();
  if (index < 0 || index >= static_cast<int>(grid.Rows().size()) || !FPrescriptionMedication) {
    return;
  }
  const std::vector<std::string>& row = grid.Rows()[static_cast<std::size_t>(index)];
  FPrescriptionMedication->SetStreamlinedAuthorityCode(row.size() > 0 ? row[0] : std::string());
  FPrescriptionMedication->SetAuthorityIndication(row.size() > 1 ? row[1] : std::string());
}

void TPrescriptionWriterPresenter::grdStreamlinedAuthoritySelectionChanged() {
  ApplyStreamlinedAuthoritySelection();
}

void TPrescriptionWriterPresenter::grdStreamlinedAuthorityResize() {
  // The window sizes the code column and every row to their contents (padding 2) and wraps the
  // indications, top-aligned; nothing of it is state.
}

}  // namespace halyard
