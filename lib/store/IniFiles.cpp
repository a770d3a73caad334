// The class library's ini files.
#include "store/IniFiles.h"

#include <algorithm>

#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "platform/Paths.h"
#include "util/ebString.h"

namespace halyard {

// Keeps ini sections and keys in memory, parses them from text and writes them back, and converts
// typed values to and from their stored text. The typed calls of the base class end in the virtual
// ReadString, WriteString or ReadSection, so a descendant has to supply only the text storage. In
// the in-memory class a load runs from LoadValues through SetText, which settles the encoding, to
// SetStrings, which fills FSections. A save takes the opposite way, from GetStrings to one write
// in UpdateFile; the destructor does not save.
int IniStrToIntDef(const std::string& text, int defaultValue) {
  // Hexadecimal text is handed on with the class library's "$" prefix: "0x1F" becomes "$1F" and
  // gives 31. A bare "0x" is too short for this branch and goes on unchanged, as does a signed
  // "-0x1F".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return StrToIntDef("$" + text.substr(2), defaultValue);
  return StrToIntDef(text, defaultValue);
}

TCustomIniFile::TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

// Counts keys, so a section whose header was loaded without any key lines is reported as missing
// here although ReadSections lists it.
bool TCustomIniFile::SectionExists(const std::string& section) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.Count() > 0;
}

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                int defaultValue) {
  return IniStrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident,
                              bool defaultValue) {
  // The default travels as 1 or 0 through the integer read, so text that is no number, such as
  // "yes", gives the default, while "2" gives true.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

TDateTime TCustomIniFile::ReadDate(const std::string& section, const std::string& name,
                                   TDateTime defaultValue) {
  std::string text = ReadString(section, name, "");
  // An absent key and a key stored with an empty value look the same here, and both give the
  // default without any parsing.
  return text.empty() ? defaultValue : StrToDateDef(text, defaultValue);
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& name,
                                       TDateTime defaultValue) {
  std::string text = ReadString(section, name, "");
  return text.empty() ? defaultValue : StrToDateTimeDef(text, defaultValue);
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& name,
                                 double defaultValue) {
  std::string text = ReadString(section, name, "");
  return text.empty() ? defaultValue : StrToFloatDef(text, defaultValue);
}

TDateTime TCustomIniFile::ReadTime(const std::string& section, const std::string& name,
                                   TDateTime defaultValue) {
  std::string text = ReadString(section, name, "");
  return text.empty() ? defaultValue : StrToTimeDef(text, defaultValue);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& name,
                               TDateTime value) {
  WriteString(section, name, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& name,
                                   TDateTime value) {
  WriteString(section, name, DateTimeToStr(value));
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& name, double value) {
  WriteString(section, name, FloatToStr(value));
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& name,
                               TDateTime value) {
  WriteString(section, name, TimeToStr(value));
}

// Fetches the whole key list of the section for one answer; TMemIniFile replaces this with a
// direct lookup.
bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.IndexOf(ident) >= 0;
}

// ---------------------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName) {
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

// The pointer leads into FSections and holds only until a section is added or erased, as either
// can move the elements.
TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& section) {
  for (TSection& candidate : FSections)
    if (SameText(candidate.Name, section)) return &candidate;
  return nullptr;
}

// Looking first keeps section names unique regardless of case: after "[Main]", a request for
// "main" returns the existing section under its first spelling.
TMemIniFile::TSection& TMemIniFile::AddSection(const std::string& section) {
  if (TSection* found = FindSection(section)) return *found;
  FSections.push_back(TSection{section, {}});
  return FSections.back();
}

TMemIniFile::TKey* TMemIniFile::FindKey(const std::string& section, const std::string& ident) {
  TSection* found = FindSection(section);
  if (!found) return nullptr;
  // The first match wins. SetStrings appends keys without looking for repeats, so of two loaded
  // lines "a=1" and "a=2" reads return "1".
  for (TKey& key : found->Keys)
    if (SameText(key.Name, ident)) return &key;
  return nullptr;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  TKey* key = FindKey(section, ident);
  return key ? key->Value : defaultValue;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
  if (TKey* key = FindKey(section, ident)) {
    // Only the value changes; the key keeps its place and the spelling it was first given.
    key->Value = value;
    return;
  }
  AddSection(section).Keys.push_back(TKey{ident, value});
}

// Appends to the list without emptying it, and an unknown section adds nothing.
void TMemIniFile::ReadSection(const std::string& section, TStringList& strings) {
  strings.BeginUpdate();
  if (TSection* found = FindSection(section))
    for (const TKey& key : found->Keys) strings.Add(key.Name);
  strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStringList& strings) {
  strings.BeginUpdate();
  for (const TSection& section : FSections) strings.Add(section.Name);
  strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& strings) {
  strings.BeginUpdate();
  if (TSection* found = FindSection(section))
    for (const TKey& key : found->Keys) strings.Add(key.Name + "=" + key.Value);
  strings.EndUpdate();
}

void TMemIniFile::EraseSection(const std::string& section) {
  FSections.erase(std::remove_if(FSections.begin(), FSections.end(),
                                 [&](const TSection& s) { return SameText(s.Name, section); }),
                  FSections.end());
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  TSection* found = FindSection(section);
  if (!found) return;
  auto it = std::find_if(found->Keys.begin(), found->Keys.end(),
                         [&](const TKey& key) { return SameText(key.Name, ident); });
  if (it != found->Keys.end()) found->Keys.erase(it);
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) {
  return FindKey(section, ident) != nullptr;
}

void TMemIniFile::UpdateFile() {
  if (FileName().empty()) return;
  TStringList lines;
  GetStrings(lines);
  // The text comes from memory alone, so the comments and other lines counted in FLinesLeftOut are
  // not part of what is saved.
  SaveStringToFile(FileName(), lines.Text(), teUTF8);
}

void TMemIniFile::Clear() {
  FSections.clear();
}

void TMemIniFile::GetStrings(TStringList& list) const {
  list.BeginUpdate();
  for (const TSection& section : FSections) {
    list.Add("[" + section.Name + "]");
    for (const TKey& key : section.Keys) list.Add(key.Name + "=" + key.Value);
    list.Add("");
  }
  list.EndUpdate();
}

void TMemIniFile::SetStrings(const TStringList& list) {
  Clear();
  FLinesLeftOut = 0;
  TSection* current = nullptr;
  for (const std::string& line : list) {
    std::string text = Trim(line);
    if (text.empty()) continue;
    // Only a leading ";" marks a comment. In "a=1 ; note" the value is "1 ; note", and a line
    // starting with "#" is taken as a key.
    if (text[0] == ';') {
      ++FLinesLeftOut;
      continue;
    }
    if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
      // AddSection may move the stored sections, which is harmless because the pointer is replaced
      // by its result at that same moment.
      current = &AddSection(Trim(text.substr(1, text.size() - 2)));
      continue;
    }
    if (!current) {
      ++FLinesLeftOut;
      continue;
    }
    // Only the first "=" separates, so "path = a=b" gives the key "path" with the value "a=b". A
    // line without one becomes a key with an empty value, which GetStrings later writes with a
    // trailing "=".
    std::size_t separator = text.find('=');
    if (separator == std::string::npos)
      current->Keys.push_back(TKey{text, ""});
    else
      current->Keys.push_back(
          TKey{Trim(text.substr(0, separator)), Trim(text.substr(separator + 1))});
  }
}

void TMemIniFile::SetText(const std::string& bytes) {
  TTextEncoding encoding = teUTF8;
  std::size_t bomSize = DetectBOM(bytes, encoding);
  std::string text;
  // The mark is cut off before decoding, since left in place it would hide the "[" of a header on
  // the first line. Without a mark the UTF-8 test has to come before Windows-1252: a lone byte E9
  // fails it and is decoded as "é", while plain ASCII passes unchanged.
  if (bomSize > 0)
    text = DecodeText(std::string_view(bytes).substr(bomSize), encoding);
  else if (Utf8IsValid(bytes))
    text = bytes;
  else
    text = DecodeText(bytes, teWindows1252);
  TStringList lines;
  lines.SetText(text);
  SetStrings(lines);
}

void TMemIniFile::Rename(const std::string& fileName, bool reload) {
  // The name is set first because LoadValues reads from FileName(). Without a reload the present
  // content stays, and the next UpdateFile writes it under the new name.
  SetFileName(fileName);
  if (reload) LoadValues();
}

void TMemIniFile::LoadValues() {
  // Emptied ahead of the early return, so no sections of a previously loaded file remain when the
  // new one does not exist.
  Clear();
  if (FileName().empty() || !FileExists(FileName())) return;
  std::vector<std::uint8_t> bytes = LoadFileToBytes(FileName());
  SetText(std::string(bytes.begin(), bytes.end()));
}

}  // namespace halyard
