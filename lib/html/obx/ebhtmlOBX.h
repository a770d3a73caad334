// The rows of the result table: the base of every OBX line renderer with its row, class and text
// helpers, the renderer table that picks a renderer by value-type key, and the follow-up renderer
// of planned-action groups.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/obx/UOBXValueDisplay.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/RenderArchetypeDataIntf.h"

namespace halyard {

class TXMLNode;

// One OBX rendered as a row of the result table.
class IHtmlOBXLine : public virtual IInterface {
 public:
  // Adds the row's images (name with its stream) to `images`; null adds nothing.
  virtual void AddImages(TStringList* images) = 0;
  virtual void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                          std::int32_t& obxIndex,
                          const TRef<IDisplaySegmentType>& displaySegmentType) = 0;
  // The first abnormal flag, trimmed, is neither empty, "N" nor "S".
  virtual bool IsAbnormal() = 0;
  // Result status "C".
  virtual bool IsModified() = 0;
};

// The base renderer: a row naming the value type; value renderers derive from it.
class TebOBXHtmlLine : public TebInterfacedObject, public virtual IHtmlOBXLine {
 public:
  // Renders the sequence's current OBX.
  explicit TebOBXHtmlLine(const TRef<IOBXSequence>& obxSequence);

  // The base accepts no key; it is the table's default.
  static bool CanRender(const std::string& key);

  void AddImages(TStringList* images) override;
  // Index 0, 1, 2 ... until false; `images` is the list being filled, so that a renderer can
  // skip names already in it. `imageObject` is attached to the name in the list.
  virtual bool GetImage(std::int32_t index, std::string& name, void*& imageObject,
                        TStringList* images);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
  bool IsAbnormal() override;
  bool IsModified() override;

  const TRef<IOBX>& OBX() const { return FOBX; }
  const TRef<IOBXSequence>& OBXSequence() const { return FOBXSequence; }
  TOBXValueDisplay& OBXValueDisplay() { return FOBXValueDisplay; }
  // The fields of the OBX, each read once for the row.
  TOBXRowReads& Reads() { return FOBXValueDisplay.Reads(); }

  // OBX-14 as "d.m.yyyy hh:nn" (cut to the day for pathology), or "" when it equals the report
  // date; a bad date gives the formatter's "Invalid date".
  std::string DateObservationIfNotSameAsOBRReported(const TRef<IHTMLDisplayParams>& displayParams);

  // ---- Helpers of the renderers --------------------------------------------------------------

  // Appends the trimmed name to the element's class list; an empty name changes nothing.
  static void AddClass(const std::string& className, TXMLNode* element);
  // A `tr` appended to `parentNode` with its row class, abnormal style, class and flags.
  TXMLNode* AddRow(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams);
  // "modified", else the running odd/even class; "SUBID" + digit for a top-level sub-identifier
  // below 5 while the configuration highlights them.
  std::string RowClass(const TRef<IHTMLDisplayParams>& displayParams);
  std::string AbnormalStyle();
  // The indentation class, then " SnomedParent" when the next OBX is a child of this one.
  std::string LabelClasses(const TRef<IHTMLDisplayParams>& displayParams);
  std::string IndentClass(const TRef<IHTMLDisplayParams>& displayParams);
  bool IsSnomedParent(const TRef<IHTMLDisplayParams>& displayParams);
  // The value display's text, in capitals at sub-identifier depth 1.
  std::string ValueDisplayText();
  // The count of "." in the sub-identifier.
  std::int32_t SubIDDepth();
  // "CodedValue" for a coded value below the top level, else "".
  std::string CodedValueClass();
  // The first abnormal flag, trimmed; "UNKNOWN" for one outside the known codes.
  std::string AbnormalFlagsAttribute();
  static std::string AbnormalFlagForDisplay(const std::string& flag,
                                            const TRef<IHTMLDisplayParams>& displayParams);

 private:
  TRef<IOBX> FOBX;
  TRef<IOBXSequence> FOBXSequence;
  TOBXValueDisplay FOBXValueDisplay;
};

// While it lives, the rows of this thread format their observation dates through it: a date
// formatted for one row is not formatted again for the next (the date settings do not change
// while rows are rendered).
class TOBXRowsDateMemo {
 public:
  TOBXRowsDateMemo();
  ~TOBXRowsDateMemo();
  TOBXRowsDateMemo(const TOBXRowsDateMemo&) = delete;
  TOBXRowsDateMemo& operator=(const TOBXRowsDateMemo&) = delete;

  // The text of the observation date `observed` (cut to the day for pathology), from the last
  // one formatted when it is the same, else made by `format` and kept.
  template <class TFormat>
  const std::string& Text(const std::string& observed, bool pathology, TFormat format) {
    if (!FMade || FPathology != pathology || FObserved != observed) {
      FText = format();
      FObserved = observed;
      FPathology = pathology;
      FMade = true;
    }
    return FText;
  }
  // The memo of this thread's rows, or null.
  static TOBXRowsDateMemo* Current();

 private:
  TOBXRowsDateMemo* FOuter;
  std::string FObserved;
  bool FPathology = false;
  std::string FText;
  bool FMade = false;
};

// Form encoding: letters, digits and ! $ ' ( ) * - . @ _ kept, a blank as "+", every other byte
// as "%XX".
std::string FormEncode(const std::string& text);
// "hint=CODE:" and the observation identifier's key, form-encoded: the href of a label link.
std::string ObservationHintHref(const TRef<IOBX>& obx);
std::string ObservationHintHref(const TRef<IHL7CE>& identifier);

// A save link appended to `parent`: an "a" of class `linkClass` to `href` holding "Save &nbsp; As"
// and the 24 by 24 icon `iconSource`.
TXMLNode* AddSaveAsLink(TXMLNode* parent, const std::string& href, const char* linkClass,
                        const char* iconSource);

// Message text as a cell's markup: TextToHTML with blanks kept and no links, and the control
// characters that XML cannot carry (all below 32 but TAB, LF and CR) left out.
std::string OBXRowText(const std::string& text);
// The same with the conversion's own flags and link evaluator.
std::string OBXRowText(const std::string& text, bool boldIsRed, bool plainSpaces,
                       const TRef<IHTMLLinkEvaluator>& linkEvaluator);
// A free-text cell's markup made from OBXRowText: an empty line gets "&nbsp;", so it keeps its
// height (the viewer gives a line of nothing none); where blanks were written as "&nbsp;", the
// last blank of each run inside a line becomes a plain space, so a line longer than the window
// wraps there while runs keep their width (a run that starts a line stays whole).
std::string FreeTextCellMarkup(const std::string& rowText);
// HTML from a sender as a cell's markup: made into clean XHTML (nothing live kept) and its body
// taken; what cannot be cleaned is shown as escaped text.
std::string ReceivedHTMLCellMarkup(const std::string& html);

// ---- The renderer table -------------------------------------------------------------------------

using TOBXLineCanRender = std::function<bool(const std::string& key)>;
using TOBXLineCreate = std::function<TRef<IHtmlOBXLine>(const TRef<IOBXSequence>& sequence)>;

// The places of the renderers in the table; a lower place is asked first.
enum class TOBXLinePlace {
  Simple = 1,
  FT,
  ST,
  CE,
  DR,
  RP,
  CF,
  ED,
  CD,
  XCN,
  Base
};

struct TOBXLineRendererClass {
  std::string ClassName;
  TOBXLineCanRender CanRender;
  TOBXLineCreate Create;
  TOBXLinePlace Place = TOBXLinePlace::Base;
};

// The table entry of renderer class T (its CanRender, a T made for the sequence).
template <class T>
TOBXLineRendererClass OBXLineRendererClassOf(const char* className, TOBXLinePlace place) {
  return {className, &T::CanRender,
          [](const TRef<IOBXSequence>& sequence) -> TRef<IHtmlOBXLine> {
            return MakeRef<T>(sequence);
          },
          place};
}

// The renderer classes in the order they are asked; the base renderer closes the list.
std::vector<TOBXLineRendererClass>& OBXLineRendererClasses();
// Puts a renderer class into the table by its place, after those of the same place (a class
// already listed by name is replaced where it is).
void RegisterOBXLineRenderer(const TOBXLineRendererClass& rendererClass);
// The first class that accepts `key`, made for the sequence's current OBX; the base renderer
// when none does.
TRef<IHtmlOBXLine> CreateOBXLineRendererForKey(const std::string& key,
                                              const TRef<IOBXSequence>& sequence);

// ---- Follow-up actions --------------------------------------------------------------------------

// The archetype of follow-up groups.
inline constexpr const char* kFollowupArchetypeID = "CEN-PlannedAction.v1";

// A follow-up group as nested tables: the category line, then the action, its due date and
// status, and its notes, for each action of the group.
class TFollowupRenderer : public TebInterfacedObject, public virtual IRenderArchetypeData {
 public:
  void RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                  const TRef<IHTMLDisplayParams>& displayParams, std::int32_t& obxIndex) override;
};

}  // namespace halyard
