// The pathology request form: one order message (ORM) as the XHTML of the form on screen with its
// button bar, on plain paper, on pre-printed stationery (only the data lands in the paper form's
// boxes; long test lists continue on further pages) or for PDF output; or, instead of the form,
// the order's scanned image or its PDF document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/style/URequestFormStyleSheets.h"
#include "util/ebConst.h"

namespace halyard {

class IHL7ED;
class IMESSAGE_OBR;
class IMESSAGE_ORM;
class IOBR;
class IOBX;
class IORC;
class IPID;
class ISTF;
class TXMLDoc;
class TXMLNode;

// The file names the form refers to for its barcodes when they are not embedded; the viewing
// page draws them (order number, retrieval key as Code 128 and as QR code).
inline constexpr const char* kOrderNumberBarcodeName = "OrderNumberBarcode.png";
inline constexpr const char* kRetrievalKeyCode128Name = "VAZ-CODE128.png";
inline constexpr const char* kRetrievalKeyQRName = "VAZ-QR.png";

// Shown in the outline of the PDF view of an order that carries no PDF document.
inline constexpr const char* kNoPDFDocumentNotice = "No PDF document in this order";
// Shown in the patient name box of an order without a patient or without any order group.
inline constexpr const char* kNotRecordedNotice = "Not recorded";

class IHTMLforORM : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E0CE3E06-DE6B-476E-BB02-78994C955729}";
  virtual TRef<IMESSAGE_ORM> GetORM() = 0;
  // The page (or, with UsePrePrintMultiple, the pages joined by a page break) of ORM, which must
  // be set; ORM is released afterwards.
  virtual std::string RenderHTML(const TRef<IORMDisplayParams>& displayParams) = 0;
  virtual void SetORM(const TRef<IMESSAGE_ORM>& value) = 0;
};

// One generator serves one rendering: its flags are only ever set, and once the tests table has
// been finished a further rendering gives a single page.
class TebHTMLGenerationForORM : public TebInterfacedObject, public virtual IHTMLforORM {
 public:
  TebHTMLGenerationForORM();
  ~TebHTMLGenerationForORM() override;

  TRef<IMESSAGE_ORM> GetORM() override { return FORM; }
  std::string RenderHTML(const TRef<IORMDisplayParams>& displayParams) override;
  void SetORM(const TRef<IMESSAGE_ORM>& value) override { FORM = value; }

  // Some order group has order status "CM".
  bool ContainsCompletedResults() const { return FContainsCompletedResults; }
  void SetContainsCompletedResults(bool value) { FContainsCompletedResults = value; }
  // Some order group has another order status.
  bool ContainsEditableResults() const { return FContainsEditableResults; }
  void SetContainsEditableResults(bool value) { FContainsEditableResults = value; }
  // The tests table has been written to its last test.
  bool FinishedTestRequested() const { return FFinishedTestRequested; }
  void SetFinishedTestRequested(bool value) { FFinishedTestRequested = value; }

  // The clock the request date falls back to when no order group has a transaction date
  // (the local time unless set).
  void SetClock(std::function<TDateTime()> clock) { FClock = std::move(clock); }

 private:
  void RenderPage(TXMLDoc& doc, const TRef<IMESSAGE_ORM>& orm,
                  const TRef<IORMDisplayParams>& params);
  void RenderTitle(TXMLNode* head, const TRef<IORMDisplayParams>& params);
  void RenderBody(TXMLNode* body, const TRef<IORMDisplayParams>& params);
  void RenderButtons(TXMLNode* div, const TRef<IORMDisplayParams>& params);
  void RenderPDFPanel(TXMLNode* div);
  void RenderOrderImage(TXMLNode* div);
  TRef<IHL7ED> FindPDFDocument();
  void AddOrderDisplaySegments(const TRef<IHTMLDocumentAdapter>& adapter);

  // The request form (ebhtmlORMBody.cpp).
  void RenderRequestForm(TXMLNode* outline, const TRef<IORMDisplayParams>& params);
  void RenderPatientBoxes(TXMLNode* outline);
  void RenderLabNumbers(TXMLNode* data);
  void RenderTestsRequested(TXMLNode* p);
  void RenderTestCell(TXMLNode* table, TXMLNode* row, std::int32_t group);
  std::string SpecimenLine(std::int32_t group);
  bool AnySpecimenLine();
  void RenderClinicalNotes(TXMLNode* p);
  void RenderMyHealthRecordFlag(TXMLNode* p);
  void RenderUrgency(TXMLNode* div);
  void RenderFinancialClass(TXMLNode* div);
  void RenderTestDetails(TXMLNode* p);
  void RenderCopyToTable(TXMLNode* data);
  void RenderReferringDoctor(TXMLNode* data);
  void RenderReferringDoctorAddress(TXMLNode* data);
  void RenderReferringDoctorPhone(TXMLNode* data);
  void RenderBarcodeRow(TXMLNode* outline, const TRef<IORMDisplayParams>& params);
  TRef<ISTF> ReferringDoctorSTF(const std::string& providerNumber);
  void UpdateRequestDate();

  // The order's patient: null when the order has none (the order template's PID is optional).
  TRef<IPID> OrderPID();
  // The order's groups as the form reads them: null when the order has none, or the selected
  // group none of that segment.
  std::int32_t GroupCount();
  void SelectGroup(std::int32_t group);
  void SelectFirstGroupWhenNone();
  bool GroupSelected();
  TRef<IORC> CurrentORC();
  // The selected group's OBR part: null for a medication order.
  TRef<IMESSAGE_OBR> CurrentOBRPart();
  TRef<IOBR> CurrentOBR();
  // Each OBX of each group in turn, its group selected, until `visit` answers true (that group
  // stays selected; else the last one); true when it did.
  bool WalkOBX(const std::function<bool(const TRef<IOBX>&)>& visit);

  bool FContainsCompletedResults = false;
  bool FFinishedTestRequested = false;
  bool FContainsEditableResults = false;
  TRef<IMESSAGE_ORM> FORM;
  TRequestFormStyleSheets FStyleSheets;
  TPathStylesheetType FPathStylesheetType = QDPrint;
  TRef<ISTF> FReferringDoctor;
  std::int32_t FStartIndexForTestRequested = 0;
  std::int32_t FPageIndexForPrePrint = 0;
  // The request date of the page being rendered.
  TDateTime FRequestDate = 0;
  std::function<TDateTime()> FClock;
};

// A new generator as its interface.
TRef<IHTMLforORM> CreateORMHTMLGenerator();

}  // namespace halyard
