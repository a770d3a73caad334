// HTML display settings.
#include "config/HTMLConfig.h"

#include "core/StrCase.h"
#include "core/StringList.h"

namespace halyard {

namespace {

// Handles the HTML display settings that need more than a plain read or write: two range-checked
// integers, a fixed choice of colours and the display segment type precedence. The precedence is
// normalised on loading as well as on saving, so callers get every known type whatever the store
// holds.
constexpr const char* kSection = "HTML";
constexpr const char* kPrecedenceKey = "DISPLAY_SEGMENT_TYPE_PRECEDENCE";

bool Contains(const TStringList& list, const std::string& item) {
  for (int index = 0; index < list.Count(); ++index)
    if (SameText(list[index], item)) return true;
  return false;
}

bool IsKnownType(const std::string& item) {
  for (const std::string& known : KnownDisplaySegmentTypes())
    if (SameText(known, item)) return true;
  return false;
}

}  // namespace

const std::vector<std::string>& KnownDisplaySegmentTypes() {
  static const std::vector<std::string> kTypes = {"ATOMIC", "HTML", "HTML_FULL", "IMAGE",
                                                  "PDF",    "RTF",  "TXT",       "OTHER"};
  return kTypes;
}

// Drops unknown entries, then appends the known types that are missing. For example RTF, FOO, pdf
// becomes RTF, pdf, ATOMIC, HTML, HTML_FULL, IMAGE, TXT, OTHER. An entry that occurs twice stays
// twice.
void NormaliseDisplaySegmentTypePrecedence(TStringList& list) {
  const TStringList original = list;
  // Runs backwards because a deletion shifts the entries behind it, which have been visited
  // already.
  for (int index = list.Count() - 1; index >= 0; --index)
    if (!IsKnownType(list[index])) list.Delete(index);
  for (const std::string& known : KnownDisplaySegmentTypes())
    if (!Contains(original, known)) list.Add(known);
}

int THTMLConfig::GetProfessionalPrintImagePercent() {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadInteger(kSection, "IMAGE_PERCENT", 50);
}

void THTMLConfig::SetProfessionalPrintImagePercent(int value) {
  // Both bounds are accepted; for anything outside them the stored percentage stays as it was, and
  // the caller is not told.
  if (value < 10 || value > 100) return;
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(kSection, "IMAGE_PERCENT", value);
}

int THTMLConfig::GetRenderWidth() {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadInteger(kSection, "RENDER_WIDTH", 850);
}

void THTMLConfig::SetRenderWidth(int value) {
  if (value < 300 || value > 4096) return;
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(kSection, "RENDER_WIDTH", value);
}

void THTMLConfig::GetRowColorChoices(TStringList& list) {
  for (const char* colour : {"F0F0FF", "F0FFF0", "FFF0F0", "F0FFFF", "FFFFF0", "F0F0F0", "FAFAFA",
                             "CCCCCC", "EECCFF", "DCFCF9", "99FFFF", "FFFFCC", "F6F9F9"})
    list.Add(colour);
}

void THTMLConfig::LoadDisplaySegmentTypePrecedence(TStringList& list, bool loadDefaults) {
  list.Clear();
  // With loadDefaults the list stays empty, so normalising fills it with all known types in
  // standard order. A missing key gives the same result.
  if (!loadDefaults) {
    std::string text;
    {
      // The inner scope closes the bracket once the text is read, so parsing and normalising run
      // outside it.
      TConfigBracket bracket(false);
      text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kSection, kPrecedenceKey, "");
    }
    list.SetCommaText(text);
  }
  NormaliseDisplaySegmentTypePrecedence(list);
}

void THTMLConfig::SaveDisplaySegmentTypePrecedence(TStringList& list) {
  NormaliseDisplaySegmentTypePrecedence(list);
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kSection, kPrecedenceKey, list.CommaText());
}

}  // namespace halyard
