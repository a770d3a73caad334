// What the referral and result conversions share.
#include "convert/ReferralConversionSupport.h"

#include <string_view>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "util/UtilExceptions.h"

namespace halyard {

TRef<IInterface> WriteConvertedSegment(THL7Translator& translator, const std::string& name,
                                       const TRef<IInterface>& source) {
  // Not every copy routine accepts a null source: a new segment is added empty instead.
  if (!source) return translator.GetSegment(translator.AddSegment(name, false));
  return translator.WriteSegment(name, source, false, THL7Version::hl7v2_3_1);
}

namespace {

constexpr const char* kInvalidDelimiters = "Invalid delimilters in MSH/FHS Segment";
constexpr const char* kInvalidHeaderName = "Invalid header segment name %s";
constexpr const char* kHeaderTooShort = "Invalid %s - too short";

// A delimiter must be printable ASCII punctuation: letters and digits cannot be told from
// segment names and values, and control or non-ASCII bytes from the text's own markers and
// characters.
bool UnfitDelimiter(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte >= 0x7F || IsAsciiAlnum(c);
}

// Delimiters that repeat one another or are unfit.
bool DelimitersCollide(std::string_view line) {
  if (line.size() < 8) return false;
  const char field = line[3];
  if (UnfitDelimiter(field)) return true;
  // A fourth character equal to the field separator means the header names only three.
  const std::size_t count = line[7] == field ? 3 : 4;
  for (std::size_t first = 4; first < 4 + count; ++first) {
    if (line[first] == field || UnfitDelimiter(line[first])) return true;
    for (std::size_t second = first + 1; second < 4 + count; ++second)
      if (line[first] == line[second]) return true;
  }
  return false;
}

}  // namespace

void CheckConvertedHeaders(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + begin, end - begin);
    const std::string_view name = line.substr(0, 3);
    const std::string upper = UpperCase(name);
    const bool header = upper == "MSH" || upper == "FHS" || upper == "BHS";
    if (header && upper != name) throw EHL7ParserException(kInvalidHeaderName, {std::string(name)});
    // Nothing after the encoding characters: a copy drops the last separator, and the parser
    // refuses what is left.
    if (header && line.size() <= 9)
      throw EHl7ParserInvalidSegmentTooShortException(kHeaderTooShort, {std::string(name)});
    if (header && DelimitersCollide(line))
      throw EHl7ParserInvalidDelimitersInMSHFHSException(kInvalidDelimiters);
    begin = end + 1;
  }
}

void SetConvertedCode(const TRef<IHL7CE>& ce, const std::string& identifier,
                      const std::string& text, const std::string& codingSystem) {
  ce->SetIdentifier(identifier);
  ce->SetText(text);
  ce->SetNameOfCodingSystem(codingSystem);
}

}  // namespace halyard
