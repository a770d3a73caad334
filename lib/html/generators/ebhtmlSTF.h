// The staff details page: one staff identification segment as an XHTML page of a provider's
// name, state, details, addresses, contacts, backup person and identifiers, with the links to
// edit or view the staff record.
#pragma once

#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "html/generators/UhtmlPID.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

class IebDOM;
class ISTF;
class TdmHTMLORXStyleSheet;

inline constexpr const char* kSTFEditLink = "action=Edit&hint=Edit+staff+details&refresh=1";
inline constexpr const char* kSTFViewLink = "action=VIEWSTF&hint=View+staff+details&refresh=1";

class IHTMLForSTF : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{42DF05B0-CC4B-41F7-A9E0-812ED2017302}";
  // The staff segment until the next build releases it.
  virtual TRef<ISTF> GetSTF() = 0;
  // Writes the page into the DOM's document and releases the STF. DOM and STF must be given.
  virtual void BuildHTML(const TRef<IebDOM>& dom, const TRef<ISTF>& stf) = 0;
  virtual bool GetHideLinks() = 0;
  // The page of the STF written last; it must be written again before each call.
  virtual std::string RenderHTML() = 0;
  virtual void SetHideLinks(bool value) = 0;
  // A bare "div" of the content instead of a whole page.
  virtual bool GetContentOnly() = 0;
  virtual void SetContentOnly(bool value) = 0;
  virtual void SetSTF(const TRef<ISTF>& value) = 0;
};

// The rows of the staff page: the held STF's data by datum name.
class TSTFHtmlReportGenerator : public TPersonHTMLReportGenerator {
 public:
  explicit TSTFHtmlReportGenerator(const TRef<ISTF>& stf);
  std::string ResolveDatum(const std::string& name) override;

  TRef<ISTF> STF() const { return FSTF; }
  void SetSTF(const TRef<ISTF>& value) { FSTF = value; }

 private:
  TRef<ISTF> FSTF;
};

class TebSTFhtmlGeneration : public TebInterfacedObject, public virtual IHTMLForSTF {
 public:
  // `rights`: the user's rights; the edit link needs CanEdit_STF_Records. Null allows nothing.
  explicit TebSTFhtmlGeneration(const TRef<IHL7Security>& rights);
  ~TebSTFhtmlGeneration() override;

  TRef<ISTF> GetSTF() override { return FSTF; }
  void BuildHTML(const TRef<IebDOM>& dom, const TRef<ISTF>& stf) override;
  bool GetHideLinks() override { return FHideLinks; }
  std::string RenderHTML() override;
  void SetHideLinks(bool value) override { FHideLinks = value; }
  bool GetContentOnly() override { return FContentOnly; }
  void SetContentOnly(bool value) override { FContentOnly = value; }
  void SetSTF(const TRef<ISTF>& value) override;

 private:
  void AddHeadingRows(TXMLNode* table);
  void AddLinks(TXMLNode* container);

  bool FHideLinks = false;
  TRef<ISTF> FSTF;
  std::unique_ptr<TSTFHtmlReportGenerator> FReportGenerator;
  std::unique_ptr<TdmHTMLORXStyleSheet> FStyleSheet;
  bool FContentOnly = false;
  TRef<IHL7Security> FRights;
};

// A new staff page generator for a user with those rights (may be null).
TRef<IHTMLForSTF> CreateSTFHTMLGenerator(const TRef<IHL7Security>& rights);

}  // namespace halyard
