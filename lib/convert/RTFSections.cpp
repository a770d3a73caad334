#include "convert/RTFSections.h"

#include <algorithm>

#include "convert/RTFTable.h"
#include "core/StringList.h"
#include "core/Utf8.h"
#include "core/ebException.h"
#include "hl7/er7/HL7FTConverter.h"

namespace halyard::rtf2hl7 {


namespace {

constexpr int kTwipsPerDefaultTab = 680;
// 22 inches, the widest page word processors lay out: a stop beyond it would push the text after
// the tab millions of columns out.
constexpr int kMaxTabStopTwips = 31680;
constexpr int kTwipsPerFTLine = 8000;
constexpr int kMaxSectionWidth = 200;
constexpr int kMaxRenderedEmptySections = 3;
constexpr const char* kUnknownOutputType = "Unknown or unhandled output type";
constexpr const char* kUnknownAlignType = "Unknown Align Type";

bool IsFTBoldMarker(char32_t c) { return c == 2 || c == 3; }
bool IsFTFill(char32_t c) { return c == ' ' || c == '_'; }

// Appends the code points of `text` to `out` and answers how many; ASCII stretches are copied
// byte by byte, the rest decoded.
std::size_t AppendSectionCodePoints(std::u32string& out, std::string_view text) {
  const std::size_t before = out.size();
  out.reserve(before + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++pos;
    } else {
      out.push_back(Utf8DecodeNext(text, pos));
    }
  }
  return out.size() - before;
}

std::u32string SectionTextToCodePoints(std::string_view text) {
  std::u32string out;
  AppendSectionCodePoints(out, text);
  return out;
}

void AppendSectionText(std::string& out, std::u32string_view text) {
  out.reserve(out.size() + text.size());
  for (char32_t c : text) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else Utf8Append(out, c);
  }
}

std::string SectionCodePointsToText(std::u32string_view text) {
  std::string out;
  AppendSectionText(out, text);
  return out;
}

bool IsBlankSectionChar(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int RTFLineWidthSetting() { return FTWordWrapMaximumCharacters(); }

// ---- TTabManager

TTabManager::TTabManager(int lineWidth) : FLineLength(lineWidth) {}

int TTabManager::GetTabstop(int Index) const {
  if (Index >= 0 && Index < Count()) return FTabStops[static_cast<std::size_t>(Index)];
  return static_cast<int>(
      std::min<long long>((static_cast<long long>(Index) + 1) * kTwipsPerDefaultTab, 2147483647));
}

void TTabManager::AddTab(int Twips) {
  if (!FHaveRealTabs) FTabStops.clear();
  if (Twips == 0) return;
  FHaveRealTabs = true;
  const long long magnitude = Twips < 0 ? -static_cast<long long>(Twips) : Twips;
  const int stop = static_cast<int>(std::min<long long>(magnitude, kMaxTabStopTwips));
  auto at = std::lower_bound(FTabStops.begin(), FTabStops.end(), stop);
  if (at == FTabStops.end() || *at != stop) FTabStops.insert(at, stop);
}

int TTabManager::GetCharacterSizeForTab(int Tab) const {
  if (Tab < 0) Tab = 0;
  if (FTabStops.empty()) return (Tab + 1) * FTabSize;
  return static_cast<int>(static_cast<long long>(GetTabstop(Tab)) * FLineLength /
                          kTwipsPerFTLine);
}

void TTabManager::CopyFrom(const ITabManager& Source) {
  FHaveRealTabs = false;
  FTabStops.clear();
  for (int i = 0; i < Source.Count(); ++i) FTabStops.push_back(Source.GetTabstop(i));
}

// ---- TRTFSectionItem

TRTFSectionItem::TRTFSectionItem(int ALineLength, int configuredWidth)
    : FLineLength(ALineLength), FConfiguredWidth(configuredWidth) {}

int TRTFSectionItem::CharacterLength(std::string_view AString) const {
  int length = 0;
  std::size_t pos = 0;
  while (pos < AString.size()) {
    const auto byte = static_cast<unsigned char>(AString[pos]);
    const char32_t c = byte < 0x80 ? (++pos, byte) : Utf8DecodeNext(AString, pos);
    if (!IsFTBoldMarker(c)) ++length;
  }
  return length;
}

bool TRTFSectionItem::CanFitToLine(std::string_view S, int DesiredLength,
                                   std::string& ReducedString) const {
  // No text has more characters than bytes.
  if (static_cast<long long>(S.size()) - DesiredLength < 1) {
    ReducedString.assign(S);
    return true;
  }
  std::u32string reduced;
  switch (FitCodePointsToLine(SectionTextToCodePoints(S), DesiredLength, reduced)) {
    case TLineFit::Fits:
      ReducedString.assign(S);
      return true;
    case TLineFit::Reduced:
      ReducedString = SectionCodePointsToText(reduced);
      return true;
    case TLineFit::TooLong:
      break;
  }
  ReducedString.clear();
  return false;
}

TRTFSectionItem::TLineFit TRTFSectionItem::FitCodePointsToLine(std::u32string_view text,
                                                               int DesiredLength,
                                                               std::u32string& reduced) const {
  const long long length = static_cast<long long>(text.size());
  if (length - DesiredLength < 1) return TLineFit::Fits;
  long long lead = 0;
  for (char32_t c : text) {
    if (IsFTFill(c)) ++lead;
    else if (!IsFTBoldMarker(c)) break;
  }
  long long visible = 0, minimum = 0, specials = 0;
  bool afterFill = true;
  for (long long i = length; i >= 1; --i) {
    const char32_t c = text[static_cast<std::size_t>(i - 1)];
    if (IsFTFill(c)) {
      ++visible;
      if (!afterFill && i > lead) ++minimum;
      afterFill = true;
    } else if (IsFTBoldMarker(c)) {
      ++specials;
    } else {
      ++visible;
      ++minimum;
      afterFill = false;
    }
  }
  if (visible <= DesiredLength) return TLineFit::Fits;
  if (minimum > DesiredLength) return TLineFit::TooLong;
  long long target = visible - DesiredLength;
  if (specials > 0 && DesiredLength - minimum > 0) {
    target += std::min(specials, DesiredLength - minimum);
  }
  reduced.clear();
  reduced.reserve(text.size());
  long long removed = 0;
  afterFill = true;
  for (long long i = length; i >= 1; --i) {
    const char32_t c = text[static_cast<std::size_t>(i - 1)];
    if (IsFTFill(c)) {
      if (removed >= target || (!afterFill && i > lead)) reduced.push_back(c);
      else ++removed;
      afterFill = true;
    } else {
      reduced.push_back(c);
      if (!IsFTBoldMarker(c)) afterFill = false;
    }
  }
  std::reverse(reduced.begin(), reduced.end());
  return TLineFit::Reduced;
}

// ---- TRTFParagraph

void TRTFParagraph::AddText(const std::string& AText, TOutputType OutputType) {
  switch (OutputType) {
    case otText:
      FCurrentLineLength += static_cast<int>(AppendSectionCodePoints(FText, AText));
      return;
    case otFormat:
      AppendSectionCodePoints(FText, AText);
      return;
    case otNewLine:
      return;
  }
  throw EQDException(kUnknownOutputType);
}

bool TRTFParagraph::HandleControl(std::string_view AControl, std::string_view AControlParam) {
  if (!IsRTFWord(AControl, "tab")) return false;
  Tab();
  return true;
}

void TRTFParagraph::Tab() {
  if (!FTabManager) FTabManager = MakeRef<TTabManager>(FConfiguredWidth);
  const int column = FTabManager->GetCharacterSizeForTab(FLastTab);
  if (FCurrentLineLength < column) {
    FText.append(static_cast<std::size_t>(column - FCurrentLineLength), U' ');
    FCurrentLineLength = column;
  } else {
    FText = Squeeze(FText, FCurrentLineLength - column);
    if (!FText.empty() && FText.back() != U' ') FText.push_back(U' ');
    FCurrentLineLength = static_cast<int>(FText.size());
  }
  ++FLastTab;
}

// Takes out at most N trailing blanks and underscores, then every second blank of the run that
// starts at the previous tab's column.
std::u32string TRTFParagraph::Squeeze(std::u32string text, int N) const {
  if (text.find(U' ') == std::u32string::npos) return text;
  int removed = 0;
  while (removed < N && !text.empty() && IsFTFill(text.back())) {
    text.pop_back();
    ++removed;
  }
  if (removed >= N) return text;
  const std::size_t column = FLastTab == 0
                                 ? 1
                                 : static_cast<std::size_t>(
                                       FTabManager->GetCharacterSizeForTab(FLastTab - 1) + 1);
  // Each blank taken at the column brings the next character under it and the column moves on
  // by one: the blanks go at every second place of the original text, in one pass.
  std::u32string squeezed;
  squeezed.reserve(text.size());
  std::size_t next = column - 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == next && removed < N && i + 1 < text.size() && text[i] == U' ') {
      ++removed;
      next += 2;
      continue;
    }
    squeezed.push_back(text[i]);
  }
  return squeezed;
}

bool TRTFParagraph::HaveOutput() const {
  return std::any_of(FText.begin(), FText.end(),
                     [](char32_t c) { return !IsBlankSectionChar(c); });
}

void TRTFParagraph::AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) {
  const long long width = FLineLength > kMaxSectionWidth ? FConfiguredWidth : FLineLength;
  int lineCount = 1;
  switch (FAlign) {
    case alLeft: {
      std::u32string reduced;
      const TLineFit fit = static_cast<long long>(FText.size()) > FLineLength
                               ? FitCodePointsToLine(FText, FLineLength, reduced)
                               : TLineFit::Fits;
      AppendSectionText(ABuffer, fit == TLineFit::Reduced ? reduced : FText);
      if (fit == TLineFit::TooLong) lineCount = 2;
      break;
    }
    case alRight:
    case alCentre: {
      const long long divisor = FAlign == alRight ? 1 : 2;
      std::u32string rest = FText;
      while (static_cast<long long>(rest.size()) > width) {
        long long breakLength = width;
        for (long long position = width; position >= 2; --position) {
          if (rest[static_cast<std::size_t>(position - 1)] == U' ') {
            breakLength = position - 1;
            break;
          }
        }
        ABuffer.append(static_cast<std::size_t>((width - breakLength) / divisor), ' ');
        AppendSectionText(
            ABuffer, std::u32string_view(rest).substr(0, static_cast<std::size_t>(breakLength)));
        ABuffer += "\r\n";
        rest.erase(0, static_cast<std::size_t>(breakLength));
      }
      ABuffer.append(static_cast<std::size_t>((width - static_cast<long long>(rest.size())) /
                                              divisor),
                     ' ');
      AppendSectionText(ABuffer, rest);
      lineCount = 0;
      break;
    }
    default:
      throw EQDException(kUnknownAlignType);
  }
  ABuffer += "\r\n";
  if (!FLineFollows && lineCount > 1) ABuffer += "\r\n";
}

// ---- TRTFSectionList

int TRTFSectionList::Add(std::unique_ptr<TRTFSectionItem> section) {
  FList.push_back(std::move(section));
  return Count() - 1;
}

void TRTFSectionList::Delete(int index) { FList.erase(FList.begin() + index); }

int TRTFSectionList::Indexof(const TRTFSectionItem* section) const {
  for (int i = 0; i < Count(); ++i) {
    if (FList[static_cast<std::size_t>(i)].get() == section) return i;
  }
  return -1;
}

void TRTFSectionList::Clear() {
  FList.clear();
  FTableList.clear();
  FTableListBuilt = false;
}

std::string TRTFSectionList::DataString() {
  int first = 0;
  while (first < Count() && !GetSection(first).HaveOutput()) ++first;
  int last = Count() - 1;
  while (last > 0 && !GetSection(last).HaveOutput()) --last;
  std::string buffer;
  buffer.reserve(4096);
  int emptyRun = 0;
  for (int i = first; i <= last; ++i) {
    TRTFSectionItem& section = GetSection(i);
    if (section.HaveOutput()) emptyRun = 0;
    else if (++emptyRun > kMaxRenderedEmptySections) continue;
    section.AddOutPut(buffer, *this, i);
  }
  return buffer;
}

const std::vector<TRef<IDataTable>>& TRTFSectionList::Tables() {
  if (!FTableListBuilt) {
    for (int i = 0; i < Count(); ++i) {
      if (GetSectionType(i) != rtfTable) continue;
      FTableList.push_back(static_cast<TRTFTable&>(GetSection(i)).DataTable(*this));
    }
    FTableListBuilt = true;
  }
  return FTableList;
}

int TRTFSectionList::TableCount() { return static_cast<int>(Tables().size()); }

TRef<IDataTable> TRTFSectionList::GetTable(int index) {
  const std::vector<TRef<IDataTable>>& tables = Tables();
  if (index < 0 || index >= static_cast<int>(tables.size())) return nullptr;
  return tables[static_cast<std::size_t>(index)];
}

TRef<IDataTable> TRTFSectionList::GetTableByName(const std::string& name) {
  for (const TRef<IDataTable>& table : Tables()) {
    if (table->GetTitle() == name) return table;
  }
  return nullptr;
}

void TRTFSectionList::TableList(TStringList& list) {
  list.Clear();
  for (const TRef<IDataTable>& table : Tables()) list.Add(table->GetTitle());
}

}  // namespace halyard::rtf2hl7
