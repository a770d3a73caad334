// The pages of a person rather than a message: the patient page (a PID segment) and the provider
// page (an STF segment given as a record or looked up on the server by provider number), which
// can open the record for editing or viewing and hands the edited record back to its host.
#pragma once

#include <memory>
#include <string>

#include "hl7/ISTFGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/pages/UHTMLPage.h"

namespace halyard {

class ISTF;
class TMFQCreate;

// The page of a provider's record, as the staff look-up window reads it back after a link.
class ISTFAccess : public virtual IInterface {
 public:
  virtual TRef<ISTF> GetSTF() = 0;
  virtual void SetSTF(const TRef<ISTF>& value) = 0;
};

// Opens a staff record in the editing model's form. With `readOnly` the record is only shown.
// Answers true when the user confirmed a change, `stf` then holding the edited record; false
// (record untouched) when the user cancelled or only viewed it.
class IEditSTFRecord : public virtual IInterface {
 public:
  virtual bool Edit(TRef<ISTF>& stf, bool readOnly) = 0;
};

// The process's record editor; null until the editing model installs one.
TRef<IEditSTFRecord> EditSTFRecord();
void SetEditSTFRecord(TRef<IEditSTFRecord> editor);

// The provider page's text when there is no record.
inline constexpr const char* kNoStaffDataStart =
    "<html><style>BODY { font-family:tahoma,arial,verdana,helv; font-size:12px; }</style><body>"
    "No staff data available for provider <b>";
inline constexpr const char* kNoStaffDataEnd = "</b>.</body></html>";

// The actions the provider page handles (compared without regard to case).
inline constexpr const char* kSTFActionEdit = "Edit";
inline constexpr const char* kSTFActionView = "VIEWSTF";

// A patient's details; as display data it is of kind dtOther, so the page history passes over it.
class TPIDHTMLPage : public THTMLPage, public virtual IDisplayData {
 public:
  explicit TPIDHTMLPage(TRef<IPID> pid);
  ~TPIDHTMLPage() override;

  // The patient's page; a failure gives the error document.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // The page itself.
  TRef<IDisplayData> GetDisplayData() override;

  THL7DisplayType DisplayType() override { return THL7DisplayType::dtOther; }
  TRef<IInterface> GetData() override { return FPID; }
  bool GetHavePID() override { return true; }
  TRef<IPID> GetPID() override { return FPID; }
  bool HaveORXMessage() override { return false; }

 private:
  TRef<IPID> FPID;
};

// A provider's details. The edit link is offered when asked for and the user may edit staff
// records (CanEdit_STF_Records).
class TSTFHTMLPage : public THTMLPage, public virtual ISTFAccess {
 public:
  // The record (may be null); its provider number is taken and its invalid staff identifiers
  // are removed from it.
  TSTFHTMLPage(TRef<ISTF> stf, bool showEditLink);
  // The record of `providerNumber` from the server "DEFAULT" (none when it has none); failures of
  // the look-up pass to the caller.
  TSTFHTMLPage(const std::string& providerNumber, bool showEditLink);
  ~TSTFHTMLPage() override;

  // The record's page, built once into the page's document; without a record the "No staff
  // data available" text; a failure gives its class and message as a heading.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // After the base page's actions: "Edit" opens the record for editing (read-only when the edit
  // link is not offered) and asks for a refresh; "VIEWSTF" shows it read-only.
  void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) override;

  TRef<ISTF> GetSTF() override { return FSTF; }
  // Replaces the record; the page is built again at the next rendering.
  void SetSTF(const TRef<ISTF>& value) override;
  const std::string& ProviderNumber() const { return FProvider; }
  bool ShowsEditLink() const { return FShowEditLink; }

 private:
  void ClearDocument();

  std::unique_ptr<TMFQCreate> FQuery;
  TRef<ISTF> FSTF;
  std::string FProvider;
  bool FShowEditLink = false;
};

}  // namespace halyard
