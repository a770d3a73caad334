// Link trust, action-link parameters and URI reference pointers.
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"

#include <vector>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "wlt/wltURI.h"

namespace halyard {

namespace {

bool LinkStartsWithText(std::string_view link, std::string_view prefix) {
  // The length is tested first, so a link shorter than the prefix never matches. Only the prefix
  // ignores letter case.
  return link.size() >= prefix.size() && SameText(link.substr(0, prefix.size()), prefix);
}

// Fields split at "&", CR and LF outside double quotes; empty fields dropped.
std::vector<std::string> SplitLinkQuery(std::string_view link) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (char ch : link) {
    // The quote character stays in the field; removing it is left to StripLinkFieldQuotes. An
    // unclosed quote makes the rest of the link one field.
    if (ch == '"') quoted = !quoted;
    if (!quoted && (ch == '&' || ch == '\r' || ch == '\n')) {
      if (!field.empty()) fields.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // gathered.
      field.clear();
      continue;
    }
    field += ch;
  }
  if (!field.empty()) fields.push_back(std::move(field));
  return fields;
}

// Removes a quote character from the field when it occurs there in pairs.
void StripLinkFieldQuotes(std::string& field) {
  for (char quote : {'"', '\''}) {
    std::size_t count = 0;
    for (char ch : field) count += ch == quote ? 1 : 0;
    // Each quote character is counted on its own. An odd count leaves the field alone, so the
    // apostrophe in "it's" survives, while an even count removes every occurrence, inner ones
    // included.
    if (count > 0 && count % 2 == 0) std::erase(field, quote);
  }
}

// "+" as a blank, "%XX" as a byte; the bytes read as ASCII, else UTF-8, else the ANSI code page.
std::string DecodeLinkField(std::string_view field) {
  std::string bytes;
  bytes.reserve(field.size());
  for (std::size_t index = 0; index < field.size(); ++index) {
    const char ch = field[index];
    if (ch == '+') {
      bytes += ' ';
    } else if (ch == '%' && index + 2 < field.size() && IsHexDigit(field[index + 1]) &&
               IsHexDigit(field[index + 2])) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". An incomplete or non-hexadecimal sequence
      // such as "%4" at the end fails the test above and is copied as it stands.
      bytes += static_cast<char>(HexDigitValue(field[index + 1]) * 16 +
                                 HexDigitValue(field[index + 2]));
      index += 2;
    } else {
      bytes += ch;
    }
  }
  // ASCII is valid UTF-8, so one test covers both. "%C3%A9" passes as it is, whereas a lone "%E9"
  // is not valid UTF-8 and is read in the ANSI code page.
  if (Utf8IsValid(bytes)) return bytes;
  return DecodeText(bytes, teANSI);
}

// The pointer value of a URI reference pointer observation; null for any other observation.
TRef<IHL7RP> URIReferencePointerOf(const TRef<IOBX>& obx) {
  // Each step may yield null and is tested before the next one uses it. Only the observation's
  // first value is looked at.
  if (!obx || obx->GetValue_Type() != "RP") return nullptr;
  TRef<IHL7RP> pointer = Supports<IHL7RP>(obx->GetObservation_Value(0));
  if (!pointer) return nullptr;
  TRef<IHL7HD> application = pointer->GetApplicationID();
  if (!application || application->GetUniversalIDType() != "URI") return nullptr;
  return pointer;
}

}  // namespace

bool TTrustHTTPSLinkEvaulator::IsLinkValid(const std::string& link, std::string&) {
  return LinkStartsWithText(link, "https://");
}

TFrameworkHTMLLinkEvaulator::TFrameworkHTMLLinkEvaulator()
    : FDomainList([] { return FrameworkConfig()->HTMLConfig()->GetTrustedInsecureDomains(); }) {}

TFrameworkHTMLLinkEvaulator::TFrameworkHTMLLinkEvaulator(TDomainListSource domainList)
    : FDomainList(std::move(domainList)) {}

bool TFrameworkHTMLLinkEvaulator::IsLinkValid(const std::string& link, std::string& linkText) {
  // The qualified call runs the base class's test and not this override again. A secure link is
  // accepted without the domain list being read.
  if (TTrustHTTPSLinkEvaulator::IsLinkValid(link, linkText)) return true;
  if (!LinkStartsWithText(link, "http://")) return false;
  const std::string host = "." + TwltURI(link).Host();
  TStringList domains;
  domains.SetCommaText(FDomainList());
  for (int index = 0; index < domains.Count(); ++index) {
    std::string domain = domains[index];
    if (!domain.starts_with('.')) domain.insert(domain.begin(), '.');
    // The leading "." makes the match a whole-label suffix.
    if (host.ends_with(domain)) return true;
  }
  return false;
}

std::string GetLinkParameter(std::string_view link, std::string_view name,
                             std::string_view defaultValue, bool stripQuotes) {
  // Splitting comes before decoding, so an encoded "&" stays inside its value: "name=a%26b" yields
  // "a&b". Fields are tried in order and the first match returns.
  for (std::string& field : SplitLinkQuery(link)) {
    // Quotes are removed before decoding, so one written as "%22" is kept.
    if (stripQuotes) StripLinkFieldQuotes(field);
    const std::string decoded = DecodeLinkField(field);
    const std::size_t equals = decoded.find('=');
    const std::string_view fieldName =
        std::string_view(decoded).substr(0, equals == std::string::npos ? decoded.size() : equals);
    // A field without "=" counts as present and gives an empty string, not the default. Only the
    // first "=" separates, so "a=b=c" has the value "b=c".
    if (SameText(fieldName, name))
      return equals == std::string::npos ? std::string() : decoded.substr(equals + 1);
  }
  return std::string(defaultValue);
}

bool HasURIReference(const TRef<IOBXSequence>& sequence) {
  if (!sequence) return false;
  const std::int32_t count = sequence->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // GetOBX reads at the sequence's cursor, so the index must be set first. The cursor is not put
    // back, which a caller in the middle of its own walk has to allow for.
    sequence->SetOBXIndex(index);
    if (URIReferencePointerOf(sequence->GetOBX())) return true;
  }
  return false;
}

std::int32_t URIReferenceTextLength(const TRef<IOBXSequence>& sequence) {
  if (!sequence) return -1;
  // A label contains at least ": ", so a found pointer gives 2 or more and cannot be confused with
  // -1.
  std::int32_t length = -1;
  const std::int32_t count = sequence->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    sequence->SetOBXIndex(index);
    const TRef<IOBX> obx = sequence->GetOBX();
    const TRef<IHL7RP> pointer = URIReferencePointerOf(obx);
    if (!pointer) continue;
    const std::string label = obx->GetObservation_Identifier()->GetText() + ": " +
                              pointer->GetApplicationID()->GetUniversalID() +
                              pointer->GetPointer();
    // Each pointer overwrites the length of the one before, so the loop has no early exit. The
    // text "Report", the universal ID "abc" and the pointer "12" give 6 + 2 + 3 + 2 = 13; an
    // accented letter counts as one character, not as its bytes.
    length = static_cast<std::int32_t>(Utf8Length(label));
  }
  return length;
}

}  // namespace halyard
