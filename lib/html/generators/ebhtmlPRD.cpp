// The provider rows of referral pages.
#include "html/generators/ebhtmlPRD.h"

#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/generators/UReferralRowCells.h"
#include "html/obx/ebhtmlOBX.h"

namespace halyard {
namespace {

// The segments themselves, held in the referral's order; Add makes none.
class TReferralPRDList : public TebInterfacedObject, public virtual IPRDList {
 public:
  // Takes the segments once, so PRDs added to the referral afterwards do not show up here. The
  // referral is used without a test; ReferralPRDList checks it first.
  explicit TReferralPRDList(const TRef<IMESSAGE_REF>& ref) {
    for (std::int32_t i = 0; i < ref->PRDCount(); ++i) FPRDs.push_back(ref->GetPRD(i));
  }
  TRef<IPRD> Add() override { return nullptr; }
  // An index outside 0 to Getcount() - 1 throws std::out_of_range. A negative one does too, as it
  // turns into a huge unsigned index.
  TRef<IPRD> GetItem(std::int32_t index) override { return FPRDs.at(index); }
  void Clear() override { FPRDs.clear(); }
  void Delete(std::int32_t index) override { FPRDs.erase(FPRDs.begin() + index); }
  std::int32_t Getcount() override { return static_cast<std::int32_t>(FPRDs.size()); }

 private:
  std::vector<TRef<IPRD>> FPRDs;
};

// Looks at the first role repetition alone. A provider without a role yields an empty string,
// which differs from "RP", so RenderProviders lists it among the other providers.
std::string ProviderRole(const TRef<IPRD>& prd) {
  TRef<IHL7CE> role = prd->Role_count() > 0 ? prd->getRole(0) : nullptr;
  return role ? role->GetIdentifier() : std::string();
}

std::string ProviderRoleText(const TRef<IPRD>& prd) {
  TRef<IHL7CE> role = prd->Role_count() > 0 ? prd->getRole(0) : nullptr;
  return role ? role->GetText() : std::string();
}

// Shows the first address repetition alone; both no repetition and a null one leave the address
// cell empty.
std::string ProviderAddress(const TRef<IPRD>& prd) {
  if (prd->Provider_Address_count() == 0) return "";
  TRef<IHL7XAD> address = prd->getProvider_Address(0);
  return address ? ReferralText(XADToDisplayText(address, false)) : std::string();
}

// The provider's name in a span (details by data attribute for a valid provider identifier) or
// as a link to the provider's details.
void ProviderCell(TXMLNode* row, const TRef<IPRD>& prd, bool spanForm) {
  // The provider is read through its IHL7XCN interface. Without one, id and name stay empty and
  // the cell is still written, which keeps the row at three cells.
  TRef<IHL7XCN> person = Supports<IHL7XCN>(prd);
  const std::string id = person ? person->GetIDNumber() : std::string();
  const std::string name =
      person ? ReferralText(MakeRef<TXCNDisplay>(person)->FullDisplayName(false)) : "";
  TXMLNode* cell = ReferralCell(row, "");
  cell->SetHasCloseNode(false);
  if (spanForm) {
    TXMLNode* span = cell->NodeNew("span");
    // The attributes are added just for an identifier that passes the check; other providers get a
    // bare span with the name.
    if (IsValidProviderIdentifier(id)) {
      span->AttributeAdd("class", "highlightText providerDetails");
      span->AttributeAdd("title", id);
      span->AttributeAdd("data-provider-id", id);
    }
    span->SetValueDirect(name);
    span->SetHasCloseNode(true);
    return;
  }
  TXMLNode* link = cell->NodeNew("a");
  // The id sits inside a string whose parameters are separated by "&", so it is encoded in both
  // places to keep it from breaking up the parameters.
  link->AttributeAdd("href", "action=LookupSTF&hint=Show+details+for+provider+" + FormEncode(id) +
                                 "&provider=" + FormEncode(id));
  link->SetValueDirect(name + " ");
}

// The cells follow the column order of RenderTableHeader: provider, role, address. A new column
// has to be added in both.
void ProviderRow(TXMLNode* table, const TRef<IPRD>& prd, const char* rowClass, bool spanForm,
                 const std::string& roleMarkup) {
  TXMLNode* row = ReferralRow(table, rowClass);
  ProviderCell(row, prd, spanForm);
  ReferralCell(row, roleMarkup);
  ReferralCell(row, ProviderAddress(prd));
}

}  // namespace

void TebPRDhtmlGeneration::RenderTableHeader(TXMLNode* table) {
  ReferralHeaderRow(table, "odd", {"Provider", "Role", "Address"}, false);
}

void TebPRDhtmlGeneration::RequestedBy(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) {
  HALYARD_ASSERT(params, "Provider rows without display options");
  for (std::int32_t i = 0; i < FPRDList->Getcount(); ++i) {
    TRef<IPRD> prd = FPRDList->GetItem(i);
    // The comparison is exact and case-sensitive, so a role of "rp" is not taken as the referring
    // provider.
    if (!prd || ProviderRole(prd) != kReferringProviderRole) continue;
    ProviderRow(table, prd, "odd", static_cast<bool>(params->GetDocumentAdapter()),
                "Referring Provider");
    // Stops at the first match. As RenderProviders skips each provider of this role, roles RP, RP,
    // CP give two rows: the first RP and the CP.
    return;
  }
}

void TebPRDhtmlGeneration::RenderProviders(TXMLNode* table,
                                           const TRef<IHTMLDisplayParams>& params) {
  HALYARD_ASSERT(params, "Provider rows without display options");
  RenderTableHeader(table);
  RequestedBy(table, params);
  const bool spanForm = params->GetDocumentAdapter() || params->GetForDashboard();
  // Starts with "even" because the referring provider's row is "odd". The flag flips after a
  // written row, not after a skipped one: roles CP, RP, CC give RP "odd", then CP "even", then CC
  // "odd".
  bool even = true;
  for (std::int32_t i = 0; i < FPRDList->Getcount(); ++i) {
    TRef<IPRD> prd = FPRDList->GetItem(i);
    if (!prd || ProviderRole(prd) == kReferringProviderRole) continue;
    ProviderRow(table, prd, even ? "even" : "odd", spanForm,
                ReferralFilledText(ProviderRoleText(prd)));
    even = !even;
  }
}

TRef<IPRDList> ReferralPRDList(const TRef<IMESSAGE_REF>& ref) {
  // Has to come before the list is built, since the constructor reads the count from the referral
  // straight away.
  HALYARD_ASSERT(ref, "PRD list without a referral");
  return MakeRef<TReferralPRDList>(ref);
}

TRef<IHTMLforPRD> CreatePRDGenerator(const TRef<IPRDList>& prdList) {
  HALYARD_ASSERT(prdList, "Provider rows without a PRD list");
  return MakeRef<TebPRDhtmlGeneration>(prdList);
}

}  // namespace halyard
