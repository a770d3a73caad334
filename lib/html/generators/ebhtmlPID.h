// The patient details page: one patient identification segment as an XHTML page of the
// patient's name, labelled details, addresses, telephone contacts and identifiers.
#pragma once

#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "html/generators/UhtmlPID.h"

namespace halyard {

class IebDOM;
class IPID;
class TdmHTMLORXStyleSheet;

class IHTMLForPID : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{672729A6-009E-4C71-9967-72752FF55353}";
  virtual TRef<IPID> GetPID() = 0;
  // Writes the page into the DOM's document. DOM and PID must be given.
  virtual void BuildHTML(const TRef<IebDOM>& dom, const TRef<IPID>& pid, bool includeAddresses,
                         bool includeContacts) = 0;
  virtual bool GetHideLinks() = 0;
  virtual bool GetIncludeAddresses() = 0;
  virtual bool GetIncludeContacts() = 0;
  // The page of the PID written last, with the include switches.
  virtual std::string RenderHTML() = 0;
  virtual void SetHideLinks(bool value) = 0;
  virtual void SetIncludeAddresses(bool value) = 0;
  virtual void SetIncludeContacts(bool value) = 0;
  virtual void SetPID(const TRef<IPID>& value) = 0;
};

// The rows of the patient page: the held PID's data by datum name.
class TPIDHtmlReportGenerator : public TPersonHTMLReportGenerator {
 public:
  explicit TPIDHtmlReportGenerator(const TRef<IPID>& pid);
  std::string ResolveDatum(const std::string& name) override;

  TRef<IPID> PID() const { return FPID; }
  void SetPID(const TRef<IPID>& value) { FPID = value; }

 private:
  TRef<IPID> FPID;
};

class TebPIDHtmlGeneration : public TebInterfacedObject, public virtual IHTMLForPID {
 public:
  TebPIDHtmlGeneration();
  ~TebPIDHtmlGeneration() override;

  TRef<IPID> GetPID() override { return FReportGenerator->PID(); }
  void BuildHTML(const TRef<IebDOM>& dom, const TRef<IPID>& pid, bool includeAddresses,
                 bool includeContacts) override;
  bool GetHideLinks() override { return FHideLinks; }
  bool GetIncludeAddresses() override { return FIncludeAddresses; }
  bool GetIncludeContacts() override { return FIncludeContacts; }
  std::string RenderHTML() override;
  void SetHideLinks(bool value) override { FHideLinks = value; }
  void SetIncludeAddresses(bool value) override { FIncludeAddresses = value; }
  void SetIncludeContacts(bool value) override { FIncludeContacts = value; }
  void SetPID(const TRef<IPID>& value) override { FReportGenerator->SetPID(value); }

 private:
  std::unique_ptr<TPIDHtmlReportGenerator> FReportGenerator;
  std::unique_ptr<TdmHTMLORXStyleSheet> FStyleSheet;
  TRef<IXPNListDisplay> FXPNListDisplay;
  bool FHideLinks = false;
  bool FIncludeAddresses = true;
  bool FIncludeContacts = true;
};

}  // namespace halyard
