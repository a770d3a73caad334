// MSH-18 character-set names and the subset rules between them.
#include "hl7/er7/HL7MsgEncodings.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

std::string EncodingToHL7CharacterSet(THL7Encoding encoding) {
  if (!encoding) return {};
  switch (*encoding) {
    case teUTF8:
      return kHL7CharsetUTF8;
    case teASCII:
      return kHL7CharsetASCII;
    case teLatin1:
      return kHL7Charset8859_1;
    case teWindows1252:
      return kHL7CharsetWindows1252;
    default:
      throw Exception(kUnsupportedEncodingType);
  }
}

TTextEncoding HL7CharacterSetToEncoding(std::string_view name) {
  if (name == kHL7CharsetUTF8) return teUTF8;
  if (name == kHL7Charset8859_1) return teLatin1;
  if (name == kHL7CharsetWindows1252) return teWindows1252;
  if (name == kHL7CharsetASCII || name.empty()) return teASCII;
  return teUTF8;
}

TTextEncoding HL7InputCharacterSetToEncoding(std::string_view name) {
  if (SameText(name, kHL7CharsetASCII)) return teASCII;
  if (SameText(name, kHL7Charset8859_1)) return teLatin1;
  if (SameText(name, kHL7CharsetWindows1252)) return teWindows1252;
  if (SameText(name, "UTF-8") || SameText(name, kHL7CharsetUTF8) || SameText(name, "UTF8"))
    return teUTF8;
  return teANSI;
}

namespace {

bool IsAsciiOrEmpty(std::string_view name) {
  return name.empty() || SameText(name, "ASCII");
}

}  // namespace

bool IsHL7TargetEncodingASubsetOfCurrent(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding) {
  std::string trimmedCurrent = Trim(currentHL7Encoding);
  if (IsAsciiOrEmpty(hl7Encoding)) {
    if (IsAsciiOrEmpty(trimmedCurrent)) return true;
    if (currentHL7Encoding == kHL7CharsetUTF8 || currentHL7Encoding == kHL7Charset8859_1 ||
        currentHL7Encoding == kHL7CharsetWindows1252)
      return true;
  }
  if (currentHL7Encoding == kHL7CharsetWindows1252 && hl7Encoding == kHL7Charset8859_1) return true;
  return SameText(trimmedCurrent, hl7Encoding);
}

bool IsHL7CurrentEncodingASubsetOfTarget(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding) {
  if (IsAsciiOrEmpty(currentHL7Encoding)) return true;
  if (currentHL7Encoding == kHL7Charset8859_1 && hl7Encoding == kHL7CharsetWindows1252) return true;
  return SameText(Trim(currentHL7Encoding), hl7Encoding);
}

}  // namespace halyard
