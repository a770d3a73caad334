// Which addresses in message text may become live links (secure ones, and plain ones to the
// configured trusted domains), the reading of parameters from the pages' action links, and the
// URI reference pointers among a result's observations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"

namespace halyard {

// Trusts exactly the links that start with "https://", in any letter case.
class TTrustHTTPSLinkEvaulator : public TebInterfacedObject, public virtual IHTMLLinkEvaluator {
 public:
  bool IsLinkValid(const std::string& link, std::string& linkText) override;
};

// Also trusts "http://" links whose host is a listed domain or ends with "." and one (letter case
// kept). The list is read at each call: by default the HTML settings' TrustedInsecureDomains.
class TFrameworkHTMLLinkEvaulator : public TTrustHTTPSLinkEvaulator {
 public:
  using TDomainListSource = std::function<std::string()>;
  TFrameworkHTMLLinkEvaulator();
  explicit TFrameworkHTMLLinkEvaulator(TDomainListSource domainList);

  bool IsLinkValid(const std::string& link, std::string& linkText) override;

 private:
  TDomainListSource FDomainList;
};

// The value of the first "&"-separated field of an action link whose name equals `name`
// (ignoring case), URL-decoded; `defaultValue` when none. A stretch in double quotes is not
// split; with stripQuotes, paired quote characters are removed from each field first.
std::string GetLinkParameter(std::string_view link, std::string_view name,
                             std::string_view defaultValue, bool stripQuotes = false);

// A URI reference pointer is an OBX of value type "RP" whose first value's application ID has the
// universal ID type "URI"; its label is the observation identifier's text, ": ", the universal ID
// and the pointer.

// Whether the sequence holds a URI reference pointer. The sequence's cursor is left at the first
// one, or at its last OBX when there is none. A null sequence holds none.
bool HasURIReference(const TRef<IOBXSequence>& sequence);

// The length in characters of the label of the sequence's last URI reference pointer; -1 when
// it holds none (or is empty or null). The cursor is left at the last OBX.
std::int32_t URIReferenceTextLength(const TRef<IOBXSequence>& sequence);

}  // namespace halyard
