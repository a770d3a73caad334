// The patient and provider pages.
#include "html/pages/UPersonHTMLPages.h"

#include <mutex>

#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteWriter.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "html/generators/ebhtmlPID.h"
#include "html/generators/ebhtmlSTF.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {
namespace {

// Renders a patient page and a staff page, and keeps one process-wide record editor that the staff
// page opens. The staff page fills its document at the first rendering and answers later calls
// from it. Replacing the record, through an edit or by the host, clears that document so that the
// next rendering builds it again. The editor sits in a slot reached under a lock, so one thread
// can install it while another asks for it.
std::mutex& EditSTFRecordLock() {
  static std::mutex lock;
  return lock;
}

TRef<IEditSTFRecord>& EditSTFRecordSlot() {
  // Built at the first call. The reference leaves this function unguarded, so callers take
  // EditSTFRecordLock first.
  static TRef<IEditSTFRecord> editor;
  return editor;
}

TRef<IHL7Security> PersonPageUserRights() {
  // A missing framework or login gives null rights, which OffersSTFEditLink counts as no right to
  // edit.
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserRights() : nullptr;
}

// The edit link is offered when asked for and the user may edit staff records; the rights are
// read only when it is asked for.
bool OffersSTFEditLink(bool showEditLink) {
  if (!showEditLink) return false;
  const TRef<IHL7Security> rights = PersonPageUserRights();
  return rights && rights->CanEdit_STF_Records();
}

}  // namespace

TRef<IEditSTFRecord> EditSTFRecord() {
  std::lock_guard<std::mutex> guard(EditSTFRecordLock());
  // The returned reference is made before the guard is released, so a concurrent SetEditSTFRecord
  // cannot change the slot halfway through.
  return EditSTFRecordSlot();
}

void SetEditSTFRecord(TRef<IEditSTFRecord> editor) {
  std::lock_guard<std::mutex> guard(EditSTFRecordLock());
  EditSTFRecordSlot() = std::move(editor);
}

// ---------------------------------------------------------------------------------------------
// TPIDHTMLPage

TPIDHTMLPage::TPIDHTMLPage(TRef<IPID> pid) : FPID(std::move(pid)) {}

TPIDHTMLPage::~TPIDHTMLPage() = default;

std::string TPIDHTMLPage::GetHTML(int, int) {
  try {
    TRef<IHTMLForPID> generator = MakeRef<TebPIDHtmlGeneration>();
    generator->SetPID(FPID);
    return generator->RenderHTML();
  } catch (const Exception& error) {
    return ErrorHTML(error);
  }
}

TRef<IDisplayData> TPIDHTMLPage::GetDisplayData() {
  return TRef<IDisplayData>(static_cast<IDisplayData*>(this));
}

// ---------------------------------------------------------------------------------------------
// TSTFHTMLPage

TSTFHTMLPage::TSTFHTMLPage(TRef<ISTF> stf, bool showEditLink) : FSTF(std::move(stf)) {
  // Set before the null check, so a page without a record also has its flag worked out.
  FShowEditLink = OffersSTFEditLink(showEditLink);
  if (!FSTF) return;
  const TRef<IHL7CXList> identifiers = FSTF->GetStaff_ID_Code_List();
  // Read before Delete_Invalid_Items, so the number comes from the list as it was given. Without
  // such an item the number stays empty.
  const TRef<IHL7CX> provider = identifiers->GetSpecificItem(TCXType::cxProviderNumber);
  FProvider = provider ? provider->GetIDNumber() : std::string();
  identifiers->Delete_Invalid_Items();
}

TSTFHTMLPage::TSTFHTMLPage(const std::string& providerNumber, bool showEditLink) {
  FSTF = STFForProviderNumber(providerNumber, FQuery, THL7MessageType::mtORU_R);
  // The number asked for is kept, not one read from the record, so GetHTML can name it when
  // nothing was found.
  FProvider = providerNumber;
  FShowEditLink = OffersSTFEditLink(showEditLink);
}

TSTFHTMLPage::~TSTFHTMLPage() = default;

std::string TSTFHTMLPage::GetHTML(int, int) {
  try {
    if (!FSTF) return kNoStaffDataStart + XMLEscape(FProvider) + kNoStaffDataEnd;
    const TRef<IebDOM> dom = GetDOM();
    TXMLDoc& document = *dom->GetDocumentObject();
    // An absent or childless root means the page has not been built since the last ClearDocument;
    // otherwise the existing document is returned as it is.
    if (!document.HasRoot() || document.Root()->NodeCount() == 0) {
      TRef<IHTMLForSTF> generator = CreateSTFHTMLGenerator(PersonPageUserRights());
      generator->SetHideLinks(!FShowEditLink);
      generator->BuildHTML(dom, FSTF);
    }
    return dom->GetasString();
  } catch (const Exception& error) {
    return "<html><body><h2>" + XMLEscape(error.ClassName() + ":" + error.Message()) +
           "</h2></body></html>";
  }
}

void TSTFHTMLPage::HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) {
  THTMLPage::HandleLink(event, handled);
  const std::string action = GetLinkParameter(event->GetSRC(), "action", "");
  if (SameText(action, kSTFActionEdit)) {
    // Without the right to edit (a link the page did not offer) the record is only shown.
    const TRef<IEditSTFRecord> editor = EditSTFRecord();
    // A second reference to the record: the editor may point it elsewhere, and FSTF follows only
    // after a confirmed change that leaves a record.
    TRef<ISTF> edited = FSTF;
    if (editor && FSTF && editor->Edit(edited, !FShowEditLink) && edited) {
      FSTF = edited;
      ClearDocument();
    }
    // Asked for even when nothing changed. After a change the document has to be cleared first, or
    // the refresh would show the old record.
    event->GetNavigation()->RefreshPage();
    handled = true;
  } else if (SameText(action, kSTFActionView)) {
    // The editor gets a local reference and its answer is ignored, so viewing cannot replace FSTF.
    TRef<ISTF> shown = FSTF;
    if (const TRef<IEditSTFRecord> editor = EditSTFRecord(); editor && FSTF)
      editor->Edit(shown, true);
    handled = true;
  }
}

void TSTFHTMLPage::SetSTF(const TRef<ISTF>& value) {
  FSTF = value;
  // Without this GetHTML would find a filled root and return the former record's page. FProvider
  // keeps the number from construction.
  ClearDocument();
}

void TSTFHTMLPage::ClearDocument() { GetDOM()->GetDocumentObject()->Clear(); }

}  // namespace halyard
