// Drug-drug and drug-allergy interaction checks, their texts and report pages.
#include "medication/ebQDInteractions.h"

#include <charconv>
#include <optional>
#include <utility>

#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteWriter.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7Combo.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "html/xhtml/UCreateHTML.h"
#include "medication/MIMSTextToHTML.h"
#include "medication/UMIMSIntegration.h"
#include "medication/URxPack.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Pairs of selector and declarations, written out in this order by InteractionPageStyleSheet. The
// class names must match the ones given to nodes further down. The pair box shows how the rules
// combine: ".interactionPair" marks its 10px top margin important, so the later "margin: 40px
// 10px" leaves 10px at the top and 40px at the bottom, and inside ".drugAllergies" the more
// specific rule turns that bottom margin into -25px.
const char* const kInteractionStyleRules[][2] = {
    {"body ", "font-family: Verdana, Geneva, sans-serif;font-size: small;background-color: #F9F9F9"},
    {"body li ", "margin-bottom: 10px;"},
    {".mimsLogo ", "float:right;margin-right: 15px;text-align: right;margin-bottom: -20px;"},
    {".drugAllergies ", "list-style: none;"},
    {".drugAllergies .interactionPair", "margin-bottom: -25px;"},
    {".interactionInstanceTitle h4 ", "font-weight: normal;"},
    {".interactionInstanceTitle h5 ", "font-weight: normal;"},
    {".interactionInstanceTitle h2 ",
     "font-family: Verdana, Geneva, sans-serif;font-weight: bold;font-size: medium;"},
    {".interactionInstanceTitle div ", "margin-bottom: 10px;"},
    {".interactionActionList li ",
     "font-weight: bold;color: #e8a012;background: url(warning.png) no-repeat left top;"
     "padding: 0px 0px 8px 24px;list-style: none;margin-left: 20px;margin-bottom: 0;"},
    {".interactionattributes li ",
     "color: #157fcc;background: url(information.png) no-repeat left top;"
     "padding: 0px 0px 8px 24px;list-style: none;margin-left: 20px;margin-bottom: 0;"
     "list-style-type: none;"},
    {".DrugPairNames ",
     "background-color: #CADFE8;border-bottom: 1px solid #D5DCDF;padding: 0 10px;"},
    {".DrugPairNames h1 ", "margin-top: 10px;margin-bottom: 10px;"},
    {".DrugPairNames h2 ", "margin-top: 10px;margin-bottom: 10px;"},
    {".druginteraction ",
     "list-style-type: none;margin-bottom: -20px;margin-top: 0px;padding: 0px 20px 10px 20px;"},
    {".interactionPair ",
     "background: #FFF;border-right: 2px #ECECEC solid;border-bottom: 3px #ECECEC solid;"
     "margin-top: 10px !important;border-top: 1px #F1F1F1 solid;"
     "border-left: 1px #F1F1F1 solid;margin: 40px 10px;"},
};

// ---- Packs as the checks see them

TRef<IRxCodeMappingItem> InteractionPKMapping(const TRef<IRxPack>& pack) {
  // The code mappings belong to the concrete TRxPack, so a pack of another kind gives null;
  // callers test the result before they read a code from it.
  const TRef<TRxPack> rxPack = Supports<TRxPack>(pack);
  if (!rxPack) return nullptr;
  return rxPack->GetMappings()->WithCodeType("PK")->FirstMapping();
}

// A pack that is no TRxPack gets the fixed unknown name, but an empty description passes through
// as it is. That is why AddUncodedPackNames and BuildDrugList put in the unknown name themselves.
std::string InteractionPackDescription(const TRef<IRxPack>& pack) {
  const TRef<TRxPack> rxPack = Supports<TRxPack>(pack);
  return rxPack ? rxPack->GetDescription() : std::string(kUnknownInteractionName);
}

// The product name serves the one-line lists; the headings of the report page use
// InteractionPackDescription instead.
std::string InteractionPackName(const TRef<IRxPack>& pack) {
  const TRef<TRxPack> rxPack = Supports<TRxPack>(pack);
  return rxPack ? rxPack->ProductPackName() : std::string(kUnknownInteractionName);
}

// ---- Reply rows

std::vector<std::string> InteractionRowFields(IRDT& row) {
  // The values are copied out by position, field 0 being the row kind, so the row handlers work on
  // plain strings.
  std::vector<std::string> fields;
  const std::int32_t count = row.GetField_Count();
  for (std::int32_t index = 0; index < count; ++index) fields.push_back(row.GetField_Value(index));
  return fields;
}

// A column past the end of a short row reads as empty instead of failing. The result refers into
// the row, so it must not outlive it: ForEachInteractionRow passes a temporary row that is gone
// once the visit returns.
const std::string& InteractionColumn(const std::vector<std::string>& row, std::size_t column) {
  static const std::string empty;
  return column < row.size() ? row[column] : empty;
}

// Every RDT row of the held reply, in order; none when the reply has no RDT after its first
// segment.
template <class Visit>
void ForEachInteractionRow(TdmVQQ& query, Visit&& visit) {
  if (query.RDTStart() < 1) return;
  // RDTEnd is the index of the last row itself, hence "<=". A segment in the range that is no RDT
  // is skipped.
  for (std::int32_t index = query.RDTStart(); index <= query.RDTEnd(); ++index) {
    const TRef<IRDT> row = Supports<IRDT>(query.HL7Decoder().GetSegment(index));
    if (row) visit(InteractionRowFields(*row));
  }
}

// The whole text must be one decimal number that fits 32 bits. "3" gives 3, while "", " 3", "3a"
// and an overflowing number give no value, which SeverityRank treats as unknown and not as zero.
std::optional<std::int32_t> InteractionSeverityCode(const std::string& code) {
  std::int32_t value = 0;
  const char* end = code.data() + code.size();
  const auto [at, error] = std::from_chars(code.data(), end, value);
  if (code.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Falls back to the code when the element has no text, so a severity sent as a bare code still
// shows something.
std::string InteractionCEText(const TRef<IHL7CE>& ce) {
  if (!ce) return {};
  return ce->GetText().empty() ? ce->GetIdentifier() : ce->GetText();
}

// An empty list gives an empty text, so callers can append the result without testing it.
std::string InteractionExclusionWarning(const TStringList& names) {
  if (names.Count() == 0) return {};
  return Format(kExclusionWarningFormat, {names.CommaText()});
}

// The first occurrence keeps its place, so the list stays in the order in which names were met.
void AddNameOnce(TStringList& names, const std::string& name) {
  if (names.IndexOf(name) < 0) names.Add(name);
}

// The caller's names, then `uncoded`, each once.
TStringList JoinExcluded(const TStringList* callers, const TStringList& uncoded) {
  TStringList names;
  // The caller's list is optional; null simply means that nothing was excluded beforehand.
  if (callers)
    for (int index = 0; index < callers->Count(); ++index) AddNameOnce(names, (*callers)[index]);
  for (int index = 0; index < uncoded.Count(); ++index) AddNameOnce(names, uncoded[index]);
  return names;
}

// The recorded allergen of an AL1 (AL1-3), null without one.
TRef<IHL7CE> RecordedAllergen(const TRef<IQDAllergies>& allergies, std::int32_t index) {
  // GetAL1 reads the segment at the current index, so the index must be set first. This moves the
  // position of the shared allergies object, and after a loop over it the position stays where the
  // loop ended.
  allergies->SetAL1Index(index);
  const TRef<IAL1> al1 = allergies->GetAL1();
  return al1 ? al1->getAllergy_Code_Mnemonic_Description() : nullptr;
}

// Text made of blanks counts as missing, so an allergen recorded with an empty or blank text is
// listed under its alternate text, or else under the fixed unknown name.
std::string AllergenName(const TRef<IHL7CE>& allergen) {
  if (allergen) {
    if (!Trim(allergen->GetText()).empty()) return Trim(allergen->GetText());
    if (!Trim(allergen->GetAlternateText()).empty()) return Trim(allergen->GetAlternateText());
  }
  return kUnknownInteractionName;
}

// A reply that is no complete answer is a failed check, never "none found".
void RequireQueryAnswer(TdmVQQ& query) {
  // Must run before any row is read. The exception reaches the handler in the checker's Execute,
  // which records the reason and marks the check as not done.
  const std::string problem = query.QueryAnswerProblem();
  if (!problem.empty()) throw EHL7ResponseException(problem);
}

// The reply's text as characters XML allows: a damaged sequence or a control character of the
// reply would otherwise make the page unreadable as a whole.
std::string InteractionXMLChars(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    bool valid = true;
    // The call moves `at` past the sequence it read; the loop has no step of its own.
    char32_t code = Utf8DecodeNext(text, at, &valid);
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         code >= 0x10000;
    // Replacing instead of dropping leaves a visible mark where text was damaged. A vertical tab
    // (0x0B) becomes U+FFFD, while tab, line feed and carriage return pass. The ranges also shut
    // out surrogates, U+FFFE and U+FFFF.
    if (!valid || !allowed) code = 0xFFFD;
    Utf8Append(result, code);
  }
  return result;
}

// Text nodes take their content as finished markup (AddInteractionMarkup relies on that), so plain
// text has to go through here first. Without it a "<" or "&" in a drug name would break the page.
std::string InteractionEscaped(std::string_view text) {
  return XMLEscape(InteractionXMLChars(text));
}

// Empty text leaves the element without a text node. The element is returned so that callers can
// add to it.
TXMLNode* AddInteractionText(TXMLNode& parent, const char* name, const std::string& text) {
  TXMLNode* node = parent.NodeNew(name);
  if (!text.empty()) node->AddTextNode(InteractionEscaped(text));
  return node;
}

// Returns the new node, which lets calls be nested: the innermost call makes the outermost box.
TXMLNode* AddInteractionClassed(TXMLNode& parent, const char* name, const char* className) {
  TXMLNode* node = parent.NodeNew(name);
  node->AttributeAdd("class", className);
  return node;
}

// The page of a check that did not run: the warning in place of any result.
std::string NotCheckedPage(const std::string& warning, const std::string& exclusions) {
  return NewInteractionDocument(
      [&](TXMLNode& body) { AddInteractionText(body, "p", warning + exclusions); });
}

// The database's own markup, made well-formed so that it cannot break the page.
void AddInteractionMarkup(TXMLNode& parent, const std::string& markup) {
  TXMLNode* div = parent.NodeNew("div");
  // Bad characters are replaced before the conversion. The result is added unescaped because it is
  // markup already; escaping it would show the tags as text.
  const std::string xhtml = MIMSFragmentToXHTML(InteractionXMLChars(markup));
  if (!xhtml.empty()) div->AddTextNode(xhtml);
}

}  // namespace

// A pack counts as uncoded when its SourcePrimaryKey is empty, the same test by which
// TebMIMSDrugInteractionChecker::Execute counts the coded ones, so a pack is either counted there
// or named here. A null pack is neither. A null list adds nothing.
void AddUncodedPackNames(const TRef<IRxPackList>& packs, TStringList& names) {
  const std::int32_t count = packs ? packs->GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IRxPack> pack = packs->GetPack(index);
    if (!pack || !pack->SourcePrimaryKey().empty()) continue;
    const std::string name = InteractionPackDescription(pack);
    AddNameOnce(names, name.empty() ? std::string(kUnknownInteractionName) : name);
  }
}

// Uses the same test as BuildAllergyList: an allergen that is absent or whose identifier is blank
// is named, the others are passed over.
void AddUncodedAllergyNames(const TRef<IQDAllergies>& allergies, TStringList& names) {
  const std::int32_t count = allergies ? allergies->AL1Count() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7CE> allergen = RecordedAllergen(allergies, index);
    if (allergen && !Trim(allergen->GetIdentifier()).empty()) continue;
    AddNameOnce(names, AllergenName(allergen));
  }
}

const std::string& InteractionPageStyleSheet() {
  // Built once on first use and kept for the life of the process, so the returned reference stays
  // valid. A rule comes out as selector, "{", declarations, "}", with a line break between rules.
  static const std::string text = [] {
    std::string result;
    for (const auto& [selector, declarations] : kInteractionStyleRules) {
      if (!result.empty()) result += "\r\n";
      result += std::string(selector) + "{" + declarations + "}";
    }
    return result;
  }();
  return text;
}

// Empty unless the check is marked as not done; otherwise the reason, which is the message of the
// exception Execute caught, is put into the warning format.
std::string TInteractionCheckState::Warning() const {
  return FNotChecked ? Format(FWarningFormat, {FReason}) : std::string();
}

// Builds the frame shared by the result, warning and "not supported" pages, then lets `fill` add
// the content. The body belongs to the local page and `fill` runs before the page is turned into
// text, so the callback must not keep the node it is given.
std::string NewInteractionDocument(const std::function<void(TXMLNode& body)>& fill) {
  TNativeHTML page;
  page.SetStyleSheet(InteractionPageStyleSheet());
  TXMLNode& body = *page.Body();
  TXMLNode* logo = AddInteractionClassed(body, "div", "mimsLogo");
  TXMLNode* img = logo->NodeNew("img");
  img->AttributeAdd("alt", "MIMS");
  img->AttributeAdd("src", kMimsLogoPlaceholder);
  logo->NodeNew("br");
  AddInteractionText(*logo, "span", MIMSIntegration()->GetVersion());
  // The logo block floats to the right; this empty element ends the float so that the content of
  // `fill` starts below it.
  body.NodeNew("div")->AttributeAdd("style", "clear:both;");
  fill(body);
  return page.HTML();
}

// ---- Base drug checker

TebDrugInteractionChecker::TebDrugInteractionChecker() = default;
TebDrugInteractionChecker::~TebDrugInteractionChecker() = default;

// Made on first use, so GetInteractionsList gives an empty list and not a null one when no check
// has run yet.
TStringList& TebDrugInteractionChecker::InteractionLines() {
  if (!FInteractionsList) FInteractionsList = std::make_unique<TStringList>();
  return *FInteractionsList;
}

const TStringList& TebDrugInteractionChecker::GetInteractionsList() {
  return InteractionLines();
}

std::string TebDrugInteractionChecker::GetasHTML() {
  return NewInteractionDocument(
      [](TXMLNode& body) { AddInteractionText(body, "p", kInteractionCheckingNotSupported); });
}

// The zero here does not mean that nothing was found: this base class checks nothing, and its text
// methods say that checking is not supported.
void TebDrugInteractionChecker::Execute(std::int32_t& interactionCount) {
  interactionCount = 0;
}

void TebDrugInteractionChecker::BriefInteractionList(TStringList& list) {
  list.Add(kInteractionCheckingNotSupported);
}

std::string TebDrugInteractionChecker::BriefInteractionString() {
  return kInteractionCheckingNotSupported;
}

std::string TebDrugInteractionChecker::ExclusionListString() {
  return InteractionExclusionWarning(ExcludedList());
}

// Joined anew on each call, so it reflects the names the latest run left in FUncodedDrugs as well
// as the caller's own list.
TStringList TebDrugInteractionChecker::ExcludedList() {
  return JoinExcluded(FExcludedDrugs, FUncodedDrugs);
}

// ---- Pair records

TebDrugInteractionDetail::TebDrugInteractionDetail()
    : FLikelyHood(MakeRef<TDefaultCE>()), FSeverity(MakeRef<TDefaultCE>()) {}

// Columns 0 to 2 hold the row kind and the two drug codes, which ReadInteractionReply has used to
// choose the pair; the details start at column 3. A short row leaves the missing values empty.
void TebDrugInteractionDetail::ReadData(const std::vector<std::string>& row, bool) {
  HALYARD_ASSERT(InteractionColumn(row, 0) == kInteractionDetailsRow, "Wrong RDT Type");
  FInteraction_Text = InteractionColumn(row, 3);
  // The reply puts the text before the code, while TDefaultCE takes the identifier first, hence
  // column 5 before 4 and, for the severity, 7 before 6. Keep that order: SeverityRank parses the
  // identifier, and a worded severity in its place would leave the pair without a rank.
  FLikelyHood = MakeRef<TDefaultCE>(InteractionColumn(row, 5), InteractionColumn(row, 4),
                                    kLikelihoodCodingSystem, "", "", "");
  FSeverity = MakeRef<TDefaultCE>(InteractionColumn(row, 7), InteractionColumn(row, 6),
                                  kSeverityCodingSystem, "", "", "");
  FHTML_References = InteractionColumn(row, 8);
  FText = InteractionColumn(row, 9);
  // These two codes tie the interaction to its actions: AddPairContent compares them with the
  // codes of the action rows.
  FGenericCode1 = InteractionColumn(row, 10);
  FGenericCode2 = InteractionColumn(row, 11);
  FGeneric1 = InteractionColumn(row, 12);
  FGeneric2 = InteractionColumn(row, 13);
}

// An action row carries its generic codes in columns 5 and 6, not in 10 and 11 as a details row
// does.
void TebDrugInteractionAction::ReadData(const std::vector<std::string>& row, bool) {
  HALYARD_ASSERT(InteractionColumn(row, 0) == kInteractionActionsRow, "Incorrect RDT segment");
  FCode = InteractionColumn(row, 3);
  FText = InteractionColumn(row, 4);
  FGenericCode1 = InteractionColumn(row, 5);
  FGenericCode2 = InteractionColumn(row, 6);
}

// The pair holds the two codes and a share of the pack list, not the packs; Drug1 and Drug2 look
// the packs up anew each time they are called.
std::unique_ptr<TebDrugInteractionPair> TebDrugInteractionPair::CreateForDrugs(
    std::string drug1Code, std::string drug2Code, TRef<IRxPackList> drugList) {
  auto pair = std::make_unique<TebDrugInteractionPair>();
  pair->FDrug1Code = std::move(drug1Code);
  pair->FDrug2Code = std::move(drug2Code);
  pair->FDrugList = std::move(drugList);
  return pair;
}

// Compares the first token of a pack's "PK" mapping with the code from the reply. When several
// packs share a code the first in the list is returned; null when none matches or there is no
// list.
TRef<IRxPack> TebDrugInteractionPair::PackForCode(const std::string& code) const {
  const std::int32_t count = FDrugList ? FDrugList->GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IRxPack> pack = FDrugList->GetPack(index);
    const TRef<IRxCodeMappingItem> mapping = InteractionPKMapping(pack);
    if (mapping && mapping->GetFirstToken() == code) return pack;
  }
  return nullptr;
}

TRef<IRxPack> TebDrugInteractionPair::Drug1() const {
  return PackForCode(FDrug1Code);
}

TRef<IRxPack> TebDrugInteractionPair::Drug2() const {
  return PackForCode(FDrug2Code);
}

// The highest numeric severity among the pair's interactions: codes "2", "x" and "4" give 4. The
// start value -1 remains when no code can be read as a number, and DropLesserSeverity takes it to
// mean unknown.
std::int32_t TebDrugInteractionPair::SeverityRank() const {
  std::int32_t rank = -1;
  for (const auto& interaction : FInteractions) {
    const std::optional<std::int32_t> code =
        InteractionSeverityCode(interaction->Severity()->GetIdentifier());
    if (code && *code > rank) rank = *code;
  }
  return rank;
}

void TebDrugInteractionPair::AddInteraction(std::unique_ptr<TebDrugInteractionDetail> interaction) {
  FInteractions.push_back(std::move(interaction));
}

void TebDrugInteractionPair::AddAction(std::unique_ptr<TebDrugInteractionAction> action) {
  FActions.push_back(std::move(action));
}

// Each wording appears once, in the order of the rows: Major, Minor, Major lists Major and then
// Minor.
std::string TebDrugInteractionPair::SeverityCommaText() const {
  TStringList severities;
  for (const auto& interaction : FInteractions) {
    const std::string text = InteractionCEText(interaction->Severity());
    if (severities.IndexOf(text) < 0) severities.Add(text);
  }
  return severities.CommaText();
}

// ---- Drug database drug checker

TebMIMSDrugInteractionChecker::TebMIMSDrugInteractionChecker() = default;

TebMIMSDrugInteractionChecker::~TebMIMSDrugInteractionChecker() {
  FDrugs = nullptr;
  FDrugInteractions.clear();
  FInteractionsList.reset();
}

TRef<TebMIMSDrugInteractionChecker> TebMIMSDrugInteractionChecker::CreateForDruglist(
    TRef<IRxPackList> drugList, const TStringList* excludedDrugList, std::int32_t severityRank,
    bool checkOnGenerics) {
  TRef<TebMIMSDrugInteractionChecker> checker = MakeRef<TebMIMSDrugInteractionChecker>();
  checker->FDrugs = std::move(drugList);
  // Only the pointer is kept, so the caller's list must live as long as the checker; ExcludedList
  // reads it on each call.
  checker->FExcludedDrugs = excludedDrugList;
  checker->FSeverityRank = severityRank;
  checker->FCheckOnGenerics = checkOnGenerics;
  return checker;
}

// Names the uncoded packs, asks the server when there is something to compare, and records in
// FState whether the check was done. The count goes out through the parameter; a failure is both
// recorded and raised again.
void TebMIMSDrugInteractionChecker::Execute(std::int32_t& interactionCount) {
  interactionCount = 0;
  Clear();
  FUncodedDrugs.Clear();
  // Done before the query, so that the page of a failed check can still name the packs left out.
  AddUncodedPackNames(FDrugs, FUncodedDrugs);
  std::int32_t coded = 0;
  for (std::int32_t index = 0; FDrugs && index < FDrugs->GetCount(); ++index) {
    const TRef<IRxPack> pack = FDrugs->GetPack(index);
    if (pack && !pack->SourcePrimaryKey().empty()) ++coded;
  }
  try {
    // An interaction needs two drugs, so with fewer than two coded packs no query is sent and the
    // check counts as done. Three packs of which one has no key still give 2, and the query is
    // sent.
    if (coded >= 2) {
      TdmVQQ query;
      query.Build_Mims_Interaction_Report(FDrugs);
      query.Execute(THL7MessageType::mtMASTER, kDefaultServerName);
      interactionCount = ReadInteractionReply(query);
    } else {
      MakeInteractionLines();
    }
    FState.Succeeded();
  } catch (const std::exception& failure) {
    // The caller's count is set as well as the state, so that a caller who swallows the exception
    // does not read the earlier 0 as "none found".
    interactionCount = kInteractionsNotChecked;
    FState.Failed(failure.what());
    throw;
  }
}

// Turns the rows into pairs, drops the lesser ones, then makes the text lines. The result counts
// the pairs that were kept, not the rows nor every pair received.
std::int32_t TebMIMSDrugInteractionChecker::ReadInteractionReply(TdmVQQ& query) {
  // Kept before the reply is judged, so the message text is there even when the next line raises.
  FMessage = query.AsString();
  RequireQueryAnswer(query);
  // A complete answer without rows means that no interactions were found; the lines are still
  // remade so that they agree with the pairs.
  if (query.RDTStart() < 1) {
    MakeInteractionLines();
    return 0;
  }
  TebDrugInteractionPair* current = nullptr;
  ForEachInteractionRow(query, [&](const std::vector<std::string>& row) {
    const std::string& kind = InteractionColumn(row, 0);
    // Only the two kinds of pair row open a pair: the reply's header row is no pair.
    if (kind != kInteractionDetailsRow && kind != kInteractionActionsRow) return;
    const std::string& code1 = InteractionColumn(row, 1);
    const std::string& code2 = InteractionColumn(row, 2);
    // A row joins the current pair while both codes stay the same, so this relies on the rows of a
    // pair following one another. Rows for A/B, A/B, A/C make two pairs; B/A after A/B would open
    // a new one, since the order of the codes counts.
    if (!current || current->Drug1Code() + "-" + current->Drug2Code() != code1 + "-" + code2) {
      FDrugInteractions.push_back(TebDrugInteractionPair::CreateForDrugs(code1, code2, FDrugs));
      // The vector holds the pairs through unique_ptr, so this pointer stays valid when the vector
      // grows. It is last used before DropLesserSeverity erases anything.
      current = FDrugInteractions.back().get();
    }
    if (kind == kInteractionDetailsRow) {
      auto detail = std::make_unique<TebDrugInteractionDetail>();
      detail->ReadData(row, FCheckOnGenerics);
      current->AddInteraction(std::move(detail));
    } else {
      auto action = std::make_unique<TebDrugInteractionAction>();
      action->ReadData(row, FCheckOnGenerics);
      current->AddAction(std::move(action));
    }
  });
  // Must come before the lines are made, or they would list pairs that the report no longer shows.
  DropLesserSeverity();
  MakeInteractionLines();
  return Count();
}

void TebMIMSDrugInteractionChecker::DropLesserSeverity() {
  // Remembers the number of pairs before any is dropped; BriefInteractionString derives the number
  // of hidden ones from it.
  FMaxInteractionsCount = Count();
  // Runs from the end so that an erase does not shift the pairs still to be visited.
  for (std::int32_t index = Count() - 1; index >= 0; --index) {
    const std::int32_t rank = FDrugInteractions[index]->SeverityRank();
    // A pair whose severity is unknown (-1) is kept, whatever the threshold. With a threshold of
    // 3, ranks 1, 4 and -1 leave two pairs of the three.
    if (rank >= 0 && rank < FSeverityRank) FDrugInteractions.erase(FDrugInteractions.begin() + index);
  }
}

// These lines carry markup for bold type around the severities; BriefInteractionList makes the
// plain form. The list is cleared first, so a second call does not double the lines.
void TebMIMSDrugInteractionChecker::MakeInteractionLines() {
  TStringList& lines = InteractionLines();
  lines.Clear();
  for (const auto& pair : FDrugInteractions) {
    lines.Add(InteractionPackName(pair->Drug1()) + " - " + InteractionPackName(pair->Drug2()) +
              " <b>(" + pair->SeverityCommaText() + ")</b>");
  }
}

// Appends to the caller's list without clearing it.
void TebMIMSDrugInteractionChecker::BriefInteractionList(TStringList& list) {
  for (const auto& pair : FDrugInteractions) {
    list.Add(InteractionPackName(pair->Drug1()) + " - " + InteractionPackName(pair->Drug2()) +
             " :" + pair->SeverityCommaText());
  }
}

std::string TebMIMSDrugInteractionChecker::BriefInteractionString() {
  TStringList lines;
  BriefInteractionList(lines);
  std::string result = lines.CommaText() + ExclusionListString();
  // The pairs dropped for their severity are mentioned by number, so a short list is not taken for
  // the whole result: 5 received and 3 kept adds the text for 2 lesser interactions.
  const std::int32_t lesser = FMaxInteractionsCount - Count();
  if (lesser == 1) {
    result += std::string(" ") + kOneLesserInteraction;
  } else if (lesser > 1) {
    result += " " + Format(kLesserInteractionsFormat, {lesser});
  }
  return result;
}

// Writes one box per pair: the two pack descriptions as heading, then for each interaction its
// sentence, severity, likelihood, texts and the actions that belong to it.
void TebMIMSDrugInteractionChecker::AddPairContent(TXMLNode& parent,
                                                   const TebDrugInteractionPair& pair) const {
  const std::string drug1 = InteractionPackDescription(pair.Drug1());
  const std::string drug2 = InteractionPackDescription(pair.Drug2());
  TXMLNode* pairDiv = AddInteractionClassed(parent, "div", "interactionPair");
  AddInteractionText(*AddInteractionClassed(*pairDiv, "div", "DrugPairNames"), "h1", drug1 + " - " + drug2);
  TXMLNode* interactions = AddInteractionClassed(*pairDiv, "ul", "druginteraction");
  for (std::int32_t index = 0; index < pair.InteractionCount(); ++index) {
    const TebDrugInteractionDetail& detail = pair.Interaction(index);
    TXMLNode* title = AddInteractionClassed(*AddInteractionClassed(*interactions, "li", "interactionInstance"), "div",
                                 "interactionInstanceTitle");
    // Joins generic names, pack descriptions and the interaction text into one sentence, in the
    // form "generic1 (drug1) text generic2 (drug2)".
    AddInteractionText(*title, "h2",
                       Format("%s (%s) %s %s (%s)", {detail.Generic1(), drug1,
                                                     detail.Interaction_Text(), detail.Generic2(),
                                                     drug2}));
    TXMLNode* attributes = AddInteractionClassed(*title, "ul", "interactionattributes");
    TXMLNode* severity = AddInteractionClassed(*attributes->NodeNew("li"), "span", "severity");
    severity->AddTextNode(InteractionEscaped("Severity: " + InteractionCEText(detail.Severity())));
    TXMLNode* likelihood = AddInteractionClassed(*attributes->NodeNew("li"), "span", "likelihood");
    likelihood->AddTextNode(InteractionEscaped("Likelihood: " + InteractionCEText(detail.LikelyHood())));
    // The two texts come from the database with their own markup, so they go through the
    // conversion and are not escaped like the plain values around them.
    AddInteractionMarkup(*title, detail.Text());
    AddInteractionMarkup(*title, detail.HTML_References());
    AddInteractionText(*title, "h5", "Suggested Actions:");
    TXMLNode* actions = AddInteractionClassed(*title, "ul", "interactionActionList");
    for (std::int32_t actionIndex = 0; actionIndex < pair.ActionCount(); ++actionIndex) {
      const TebDrugInteractionAction& action = pair.Action(actionIndex);
      // Actions are stored for the pair as a whole, so those of other generics are passed over
      // here. For an interaction between generics 10 and 20 an action for 10 and 20 is shown, one
      // for 10 and 30 is not, nor one for 20 and 10.
      if (action.GenericCode1() != detail.GenericCode1() ||
          action.GenericCode2() != detail.GenericCode2())
        continue;
      TXMLNode* item = AddInteractionClassed(*actions, "li", "interactionAction");
      if (!action.Text().empty()) item->AddTextNode(InteractionEscaped(action.Text()));
    }
  }
}

std::string TebMIMSDrugInteractionChecker::GetasHTML() {
  // Tested first: after a failed check the pair list may be empty or half read, and must not be
  // shown as a result.
  if (GetNotChecked()) return NotCheckedPage(NotCheckedWarning(), ExclusionListString());
  return NewInteractionDocument([this](TXMLNode& body) {
    if (FDrugInteractions.empty()) {
      AddInteractionText(body, "p", kNoInteractions + ExclusionListString());
      return;
    }
    TXMLNode* list = body.NodeNew("div");
    for (const auto& pair : FDrugInteractions) AddPairContent(*list, *pair);
    const std::string exclusions = ExclusionListString();
    // Here the exclusions stand as a paragraph of their own and are trimmed; above they follow
    // directly on another text.
    if (!exclusions.empty()) AddInteractionText(body, "p", Trim(exclusions));
  });
}

// ---- Base allergy checker

TebAllergyInteractionChecker::TebAllergyInteractionChecker() = default;
TebAllergyInteractionChecker::~TebAllergyInteractionChecker() = default;

TStringList& TebAllergyInteractionChecker::InteractionLines() {
  if (!FInteractionsList) FInteractionsList = std::make_unique<TStringList>();
  return *FInteractionsList;
}

std::string TebAllergyInteractionChecker::GetInteractionString() {
  return kAllergyInteractionCheckingNotSupported;
}

std::string TebAllergyInteractionChecker::GetasHTML() {
  return NewInteractionDocument([](TXMLNode& body) {
    AddInteractionText(body, "p", kAllergyInteractionCheckingNotSupported);
  });
}

std::int32_t TebAllergyInteractionChecker::Execute() {
  return 0;
}

std::string TebAllergyInteractionChecker::ExclusionListString() {
  return InteractionExclusionWarning(ExcludedList());
}

TStringList TebAllergyInteractionChecker::ExcludedList() {
  return JoinExcluded(FExcludedDrugs, FUncoded);
}

const TStringList& TebAllergyInteractionChecker::GetInteractionsList() {
  return InteractionLines();
}

// ---- Drug database allergy checker

TebMIMSAllergyInteractionChecker::TebMIMSAllergyInteractionChecker(
    TRef<IRxPackList> drugs, const TStringList* excludedDrugList, TRef<IQDAllergies> allergies)
    : FDrugs(std::move(drugs)), FAllergies(std::move(allergies)) {
  // The list is borrowed from the caller, not copied, and must outlive this checker.
  FExcludedDrugs = excludedDrugList;
}

TebMIMSAllergyInteractionChecker::~TebMIMSAllergyInteractionChecker() = default;

// Collects the codes of both sides, asks the server when there are codes on both, and returns the
// number of interaction rows. A failure is recorded in FState for the warning page and then raised
// again.
std::int32_t TebMIMSAllergyInteractionChecker::Execute() {
  InteractionLines().Clear();
  FUncoded.Clear();
  FDrugList.Clear();
  FAllergyList.Clear();
  try {
    std::int32_t found = 0;
    // Both lists are read even when the other is empty, so that everything left out is named.
    if (FDrugs) BuildDrugList();
    if (FAllergies) BuildAllergyList();
    // With no coded drug or no coded allergen there is nothing to compare: the check succeeds with
    // 0, and the entries that were left out stay in FUncoded.
    if (FDrugList.Count() > 0 && FAllergyList.Count() > 0) {
      TdmVQQ query;
      query.Build_Mims_Allergy_Interaction(FDrugList, FAllergyList);
      query.Execute(THL7MessageType::mtMASTER, kDefaultServerName);
      found = ReadAllergyReply(query);
    }
    FState.Succeeded();
    return found;
  } catch (const std::exception& failure) {
    FState.Failed(failure.what());
    throw;
  }
}

void TebMIMSAllergyInteractionChecker::BuildDrugList() {
  FDrugList.Clear();
  for (std::int32_t index = 0; index < FDrugs->GetCount(); ++index) {
    const TRef<IRxPack> pack = FDrugs->GetPack(index);
    if (!pack) continue;
    const TRef<IRxCodeMappingItem> mapping = InteractionPKMapping(pack);
    if (mapping && !mapping->GetCodeValue().empty()) {
      // The query takes "^" between the parts of a code where the mapping has ":", so "12:3" is
      // sent as "12^3"; ReadAllergyReply turns it back.
      FDrugList.Add(StringReplace(mapping->GetCodeValue(), ":", "^", rfReplaceAll));
    } else {
      // Unlike the drug-drug check, which goes by SourcePrimaryKey, this one needs a "PK" mapping
      // with a value, so the two checks may name different packs as left out.
      const std::string name = InteractionPackDescription(pack);
      AddNameOnce(FUncoded, name.empty() ? std::string(kUnknownInteractionName) : name);
    }
  }
}

void TebMIMSAllergyInteractionChecker::BuildAllergyList() {
  FAllergyList.Clear();
  for (std::int32_t index = 0; index < FAllergies->AL1Count(); ++index) {
    const TRef<IHL7CE> allergen = RecordedAllergen(FAllergies, index);
    // An allergen without a code cannot be matched by the database: named, not sent.
    if (!allergen || Trim(allergen->GetIdentifier()).empty()) {
      AddNameOnce(FUncoded, AllergenName(allergen));
      continue;
    }
    // Identifier, text and coding system in this order; the reply's allergen is split into the
    // same three parts.
    FAllergyList.Add(Format("%s^%s^%s", {allergen->GetIdentifier(), allergen->GetText(),
                                         allergen->GetNameOfCodingSystem()}));
  }
}

std::int32_t TebMIMSAllergyInteractionChecker::ReadAllergyReply(TdmVQQ& query) {
  RequireQueryAnswer(query);
  std::int32_t found = 0;
  ForEachInteractionRow(query, [&](const std::vector<std::string>& row) {
    // Rows of other kinds are passed over and not counted.
    if (InteractionColumn(row, 0) != kAllergyInteractionsRow) return;
    // Back to the ":" form of the mappings, which DrugDescriptionForCode compares with; left as
    // "12^3" the code would match no pack.
    const std::string drugCode = StringReplace(InteractionColumn(row, 1), "^", ":", rfReplaceAll);
    TStringList parts;
    const std::string& allergenText = InteractionColumn(row, 2);
    // Splits at each "^" and keeps empty parts, so positions hold: "A1^^SYS" gives "A1", "" and
    // "SYS". The loop ends after the part that has no caret behind it; an empty column gives no
    // parts at all.
    for (std::size_t start = 0; !allergenText.empty();) {
      const std::size_t caret = allergenText.find('^', start);
      parts.Add(allergenText.substr(start, caret == std::string::npos ? caret : caret - start));
      if (caret == std::string::npos) break;
      start = caret + 1;
    }
    // Fewer than three parts raise the list's index error: the reply is not one we can read.
    const TRef<IHL7CE> allergen =
        MakeRef<TDefaultCE>(parts.Get(0), parts.Get(1), parts.Get(2), "", "", "");
    AddAllergyInteraction(drugCode, InteractionColumn(row, 3), allergen);
    // Counts rows, so a drug and allergen reported twice count twice.
    ++found;
  });
  return found;
}

// Compares the whole code value, ignoring case, and takes the first pack that matches; a code that
// fits no pack gets the fixed unknown name.
std::string TebMIMSAllergyInteractionChecker::DrugDescriptionForCode(const std::string& drugCode) {
  const std::int32_t count = FDrugs ? FDrugs->GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IRxPack> pack = FDrugs->GetPack(index);
    const TRef<IRxCodeMappingItem> mapping = InteractionPKMapping(pack);
    if (mapping && SameText(mapping->GetCodeValue(), drugCode))
      return InteractionPackDescription(pack);
  }
  return kUnknownInteractionName;
}

// Prefers the wording recorded for the patient over the one in the reply. The identifiers must be
// equal, case included; without a match the fixed unknown name is used.
std::string TebMIMSAllergyInteractionChecker::AllergyTextForCode(const TRef<IHL7CE>& allergen) {
  const std::int32_t count = FAllergies ? FAllergies->AL1Count() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    FAllergies->SetAL1Index(index);
    const TRef<IAL1> al1 = FAllergies->GetAL1();
    const TRef<IHL7CE> recorded = al1 ? al1->getAllergy_Code_Mnemonic_Description() : nullptr;
    // The first recorded allergy with this identifier decides, so when two share it the text of
    // the second is not used.
    if (recorded && recorded->GetIdentifier() == allergen->GetIdentifier())
      return recorded->GetText();
  }
  return kUnknownInteractionName;
}

// Adds one interaction to the three results that are built side by side: the quoted list, the text
// lines and the page fragment.
void TebMIMSAllergyInteractionChecker::AddAllergyInteraction(const std::string& drugCode,
                                                             const std::string& description,
                                                             const TRef<IHL7CE>& allergen) {
  const std::string drugName = DrugDescriptionForCode(drugCode);
  const std::string allergenName = AllergyTextForCode(allergen);
  // Every entry ends in a comma, as in "Drug A - Allergen X","Drug B - Allergen Y", and
  // GetInteractionString takes the last one off.
  FInteractionString += "\"" + drugName + " - " + allergenName + "\",";
  InteractionLines().Add(drugName + " - " + allergenName);
  TXMLNode item("li");
  TXMLNode* pairDiv = AddInteractionClassed(item, "div", "interactionPair");
  AddInteractionText(*AddInteractionClassed(*pairDiv, "div", "DrugPairNames"), "h2",
                     drugName + " - " + allergenName);
  TXMLNode* title =
      AddInteractionClassed(*AddInteractionClassed(*AddInteractionClassed(*pairDiv, "ul", "druginteraction"), "li",
                             "interactionInstance"),
                 "div", "interactionInstanceTitle");
  AddInteractionText(*title, "h4", description);
  // innerHTML gives what is inside the node without the node itself, so the list item is written
  // around it again.
  FHTML += "<li>" + item.innerHTML() + "</li>";
}

std::string TebMIMSAllergyInteractionChecker::GetInteractionString() {
  std::string text = FInteractionString;
  // Removes the comma after the last entry. The test for empty is needed because pop_back on an
  // empty string is undefined behaviour.
  if (!text.empty()) text.pop_back();
  return text + ExclusionListString();
}

std::string TebMIMSAllergyInteractionChecker::GetasHTML() {
  // A failed check shows its warning in place of the fragment, together with the names left out so
  // far.
  if (GetNotChecked()) return NotCheckedPage(NotCheckedWarning(), ExclusionListString());
  return NewInteractionDocument([this](TXMLNode& body) {
    // Allergies and drugs left out are named on the page too: "No Interactions" alone would
    // read as if they had been checked.
    const std::string exclusions = ExclusionListString();
    if (FHTML.empty()) {
      AddInteractionText(body, "p", kNoInteractions + exclusions);
      return;
    }
    // The fragment is finished markup whose texts were escaped in AddAllergyInteraction, so it
    // goes in unchanged; escaping it again would print the tags.
    AddInteractionClassed(body, "ul", "drugAllergies")->AddTextNode(FHTML);
    if (!exclusions.empty()) AddInteractionText(body, "p", Trim(exclusions));
  });
}

}  // namespace halyard
