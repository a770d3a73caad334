// The sections an RTF letter is cut into (paragraphs here, tables beside them), the tab stops
// that become character columns, and the rendering of all sections into formatted text: lines
// in CR LF, bold between the characters 2 and 3, which take no width.
#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "convert/DataTable.h"
#include "convert/RTF2HL7.h"
#include "core/ebInterfaceBase.h"

namespace halyard {
class TStringList;
}

namespace halyard::rtf2hl7 {

enum TRTFSectionType { rtfParagraph, rtfTable };
enum TAlignment { alLeft, alRight, alCentre };

// Paragraphs made without word wrapping have this width.
inline constexpr int kRTFUnwrappedLineLength = 2147483647;

// Tab stops in twips and the character column each tab reaches.
class ITabManager : public virtual IInterface {
 public:
  // The stop for `Index`; past the last stop, (Index + 1) × 680 twips.
  virtual int GetTabstop(int Index) const = 0;
  // The first stop from the document replaces the defaults; a zero value adds nothing.
  virtual void AddTab(int Twips) = 0;
  // The column of the 0-based tab `Tab`: (Tab + 1) × 5 without stops, else the stop scaled to the
  // line width (8000 twips to the line).
  virtual int GetCharacterSizeForTab(int Tab) const = 0;
  virtual bool GetHaveRealTabs() const = 0;
  // The stops of `Source`, as defaults: the next stop from the document replaces them.
  virtual void CopyFrom(const ITabManager& Source) = 0;
  virtual int Count() const = 0;
};

class TTabManager : public TebInterfacedObject, public virtual ITabManager {
 public:
  // `lineWidth`: the formatted-text line width the stops are scaled to.
  explicit TTabManager(int lineWidth);

  int GetTabstop(int Index) const override;
  void AddTab(int Twips) override;
  int GetCharacterSizeForTab(int Tab) const override;
  bool GetHaveRealTabs() const override { return FHaveRealTabs; }
  void CopyFrom(const ITabManager& Source) override;
  int Count() const override { return static_cast<int>(FTabStops.size()); }

 private:
  std::vector<int> FTabStops;  // ascending, no repeats
  int FTabSize = 5;
  int FLineLength;
  bool FHaveRealTabs = false;
};

class TRTFSectionList;
class TRTFSectionPool;

// The base of paragraphs and tables.
class TRTFSectionItem {
 public:
  // A section made with plain new lives on the heap, one made by TRTFSectionList::MakeSection in
  // the list's pool; delete gives the memory back to where it came from.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, TRTFSectionPool& pool);
  static void operator delete(void* memory) noexcept;
  static void operator delete(void* memory, TRTFSectionPool& pool) noexcept;

  // `ALineLength`: the width in characters; `configuredWidth`: the formatted-text line width.
  TRTFSectionItem(int ALineLength, int configuredWidth);
  virtual ~TRTFSectionItem() = default;
  TRTFSectionItem(const TRTFSectionItem&) = delete;
  TRTFSectionItem& operator=(const TRTFSectionItem&) = delete;

  virtual TRTFSectionType GetRTFType() const = 0;
  TAlignment Align() const { return FAlign; }
  virtual void SetAlign(TAlignment AAlign) { FAlign = AAlign; }
  virtual void AddText(std::string_view AText, TOutputType OutputType) = 0;
  virtual bool HandleControl(std::string_view AControl, std::string_view AControlParam) = 0;
  // Renders the section into `ABuffer`.
  virtual void AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) {}
  virtual void AddTabmanager(const TRef<ITabManager>& ATabManager) {}
  virtual bool HaveOutput() const { return true; }
  // About the bytes AddOutPut writes, so that the text of all sections is made in one piece.
  virtual std::size_t OutputSizeHint() const { return 0; }

  bool LineFollows() const { return FLineFollows; }
  void SetLineFollows(bool value) { FLineFollows = value; }
  int LineLength() const { return FLineLength; }

  // Characters of the text other than the bold markers.
  int CharacterLength(std::string_view AString) const;
  // Fits `S` into `DesiredLength` characters by taking out blanks and underscores: trailing ones
  // first, then surplus ones between words from the right, the leading ones last; one before each
  // word always stays. False when even that is too long.
  bool CanFitToLine(std::string_view S, int DesiredLength, std::string& ReducedString) const;

 protected:
  TAlignment FAlign = alLeft;
  bool FLineFollows = false;
  int FLineLength;
  int FConfiguredWidth;
};

class TRTFParagraph : public TRTFSectionItem {
 public:
  // `textMemory`: where the text is kept (null: the heap).
  TRTFParagraph(int ALineLength, int configuredWidth,
                std::pmr::memory_resource* textMemory = nullptr);

  TRTFSectionType GetRTFType() const override { return rtfParagraph; }
  // Text counts towards the line, format markers do not, line breaks are dropped.
  void AddText(std::string_view AText, TOutputType OutputType) override;
  // "tab" pads to the next tab column or squeezes the text when it is already past it.
  bool HandleControl(std::string_view AControl, std::string_view AControlParam) override;
  void AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) override;
  void AddTabmanager(const TRef<ITabManager>& ATabManager) override {
    if (FTabManager != ATabManager) FTabManager = ATabManager;
  }
  // False when the text is only blanks and line breaks (bold markers alone count as output).
  bool HaveOutput() const override;
  std::size_t OutputSizeHint() const override;

  // UTF-8, every ill-formed sequence of the text given replaced by U+FFFD.
  std::string_view Text() const { return FText; }

 private:
  void Tab();
  void Squeeze(int N);

  std::pmr::string FText;
  // Code points in FText: the text is measured in them, and when there are as many as bytes it
  // is handled byte by byte.
  std::size_t FCodePoints = 0;
  int FCurrentLineLength = 0;
  int FLastTab = 0;
  TRef<ITabManager> FTabManager;
};

// False when a paragraph's text is only blanks and line breaks.
bool ParagraphTextHasOutput(std::string_view text);
// Ends the left-aligned paragraph whose text runs from `start` to the end of `out` (`codePoints`
// characters, bold markers included) as it is written into formatted text: as it is when it
// fits `lineLength`, else with surplus blanks taken out; when even that is too long, as it is
// and followed by an empty line unless a line break ended it (`lineFollows`).
void EndLeftParagraph(std::string& out, std::size_t start, std::size_t codePoints, int lineLength,
                      bool lineFollows);

// The sections of one document in order; renders them into one text.
class TRTFSectionList {
 public:
  explicit TRTFSectionList(int lineLength);
  TRTFSectionList(const TRTFSectionList&) = delete;
  TRTFSectionList& operator=(const TRTFSectionList&) = delete;

  // A section in the list's pool, which keeps its memory for as long as the list or one of its
  // sections lives: a letter's many paragraphs cost no heap allocation each, nor does their
  // text (the pool is given to the section's constructor after `args`).
  template <class T, class... Args>
  std::unique_ptr<T> MakeSection(Args&&... args) {
    return std::unique_ptr<T>(new (*FPool) T(std::forward<Args>(args)..., FPoolMemory));
  }

  // Takes ownership; returns the index.
  int Add(std::unique_ptr<TRTFSectionItem> section);
  int Count() const { return static_cast<int>(FList.size()); }
  void Delete(int index);
  int Indexof(const TRTFSectionItem* section) const;
  TRTFSectionItem& GetSection(int index) const { return *FList.at(index); }
  TRTFSectionType GetSectionType(int index) const { return FList.at(index)->GetRTFType(); }
  virtual void Clear();
  int LineLength() const { return FLineLength; }
  virtual ~TRTFSectionList();

  // The sections from the first to the last with output; of a run of sections without output
  // only the first three are written.
  std::string DataString();

  // The table sections as data tables, made on first use after DataString and kept until
  // Clear; the settings are those the tables are made with.
  void SetDataTableSettings(const TDataTableSettings& settings) { FDataTableSettings = settings; }
  const TDataTableSettings& DataTableSettings() const { return FDataTableSettings; }
  int TableCount();
  // Null outside the list.
  TRef<IDataTable> GetTable(int index);
  // The first table whose title is exactly `name`, or null.
  TRef<IDataTable> GetTableByName(const std::string& name);
  // `list` cleared and filled with the tables' titles in order.
  void TableList(TStringList& list);

 private:
  const std::vector<TRef<IDataTable>>& Tables();

  TRTFSectionPool* FPool;  // shared with the sections made in it
  std::pmr::memory_resource* FPoolMemory;  // the same pool, for the sections' text
  std::vector<std::unique_ptr<TRTFSectionItem>> FList;
  // The output size hints of the sections as they were added.
  std::size_t FSizeHint = 0;
  int FLineLength;
  TDataTableSettings FDataTableSettings;
  std::vector<TRef<IDataTable>> FTableList;
  bool FTableListBuilt = false;
};

// The formatted-text line width of the settings ("FT_WORD_WRAP_MAXIMUM_CHARACTERS", 85).
int RTFLineWidthSetting();

}  // namespace halyard::rtf2hl7
