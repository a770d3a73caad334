/*
 * Turns the OBR and OBX segments of a decoded HL7 message into a new archetype with definition,
 * ontology terms and description. Convert walks the segments in order: an OBR builds a top-level
 * statement and leaves in FOBRcADL the node that the OBX segments after it add their elements to.
 * For openEHR this is an OBSERVATION tree whose values are dADL bodies, otherwise a flat
 * DATA_GROUP of DATA_ELEMENTs. Terms go to the ontology manager first, as the code it returns
 * becomes the node's reference. The description is written last, once the archetype's name is
 * known.
 */
#include "archetype/adl/HL7toADL.h"

#include <cctype>

#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLcADL.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilMessages.h"
#include "terminology/ebSMObjects.h"

namespace halyard::adl {

namespace {

constexpr const char* kLOINCSystem = "LN";
constexpr const char* kPITSystem = "PIT";
constexpr const char* kAUSPDISystem = "AUSPDI";
constexpr const char* kSnomedBinding = "SNOMED-CT";
// AddSnomedBinding takes this concept id to mean that there is no mapping and adds no binding.
constexpr const char* kNoSnomedMapping = "-1";
constexpr const char* kEnglish = "en";

// "_" in front of an identifier that begins with a digit.
std::string SafeArchetypeID(std::string id) {
  // The cast matters: isdigit is undefined for a negative char, which a non-ASCII first byte may
  // be. "718-7.LN" becomes "_718-7.LN".
  if (!id.empty() && std::isdigit(static_cast<unsigned char>(id.front()))) id.insert(0, "_");
  return id;
}

std::unique_ptr<TcADLStatement> NewStatement(IArchetype* controller, const std::string& name) {
  return std::make_unique<TcADLStatement>(controller,
                                          std::make_unique<TcADLNodeName>(name, cADLDefined));
}

// A list of exactly one code is what TcADLStatement::NodeID takes as the node id, and so as the
// key. Call this before adding the statement to its parent, where the key is worked out.
void SetReference(TcADLStatement& statement, IArchetype* controller, const std::string& code) {
  auto codes = std::make_unique<TReferenceList>(controller);
  codes->Add(code);
  statement.AddReference(std::move(codes));
}

// Has to come before AddChild: adding a statement fills an empty cardinality with a fixed 1, after
// which AddCardinality fails its assertion. The same holds for SetOccurrences.
void SetCardinality(TcADLStatement& statement, IArchetype* controller, std::int32_t low,
                    std::int32_t high) {
  statement.AddCardinality(std::make_unique<TRangeOccurrences>(controller, low, high));
}

void SetOccurrences(TcADLStatement& statement, IArchetype* controller, std::int32_t low,
                    std::int32_t high) {
  statement.AddOccurrences(std::make_unique<TRangeOccurrences>(controller, low, high));
}

// Adds `child` to `parent` and gives back where it now lives.
TcADLStatement* AddChild(TcADLStatement& parent, std::unique_ptr<TcADLStatement> child) {
  // Taken before ownership moves to the parent. The statement itself stays where it is on the
  // heap, so the pointer is good for as long as the parent keeps it.
  TcADLStatement* added = child.get();
  parent.Add(std::move(child));
  return added;
}

std::unique_ptr<TdADLNode> DADLNode(IArchetype* controller, const std::string& attribute,
                                    const std::string& qualifier = {}) {
  return std::make_unique<TdADLNode>(
      controller, std::make_unique<TdADLNodeName>(attribute, qualifier, dNodePlain));
}

std::unique_ptr<TdADLLeaf> DADLString(IArchetype* controller, const std::string& name,
                                      const std::string& value) {
  return TdADLLeaf::CreateStringNode(controller, name, "", value, adlString);
}

// The "[terminology::code]" binding text.
std::string BindingValue(const std::string& terminology, const std::string& code) {
  return "[" + terminology + "::" + code + "]";
}

}  // namespace

std::string ValueTypeToADLProperty(IOBX& obx) {
  const std::string valueType = obx.GetValue_Type();
  // Units alone decide between the two: an NM in mmol/L is "numeric", an NM without a unit code is
  // "count". Both AddOBX methods test for these words, so a change here has to be made there too.
  if (valueType == "SN" || valueType == "NM") {
    const TRef<IHL7CE> units = obx.GetUnits();
    return units && !units->GetIdentifier().empty() ? "numeric" : "count";
  }
  if (valueType == "FT" || valueType == "TX") return "free text";
  if (valueType == "ST") return "string";
  // A type not named above goes through unchanged, so "CE" gives "CE".
  return valueType;
}

THL7toADL::THL7toADL(TComponent* owner) : TComponent(owner) {}

THL7toADL::~THL7toADL() = default;

// The plain pointers lead into the archetype that FADL holds, so they are dropped together with
// it.
void THL7toADL::Clear() {
  FADL = nullptr;
  FArchetype = nullptr;
  FArchetypeName.clear();
  FTopLevelcADL = nullptr;
  FOBRcADL = nullptr;
}

TRef<IArchetype> THL7toADL::Convert(THL7ComboBase& combo, TadlFormat desiredFormat) {
  Clear();
  // Runs on every way out, exceptions included, so no pointer into a finished or abandoned
  // archetype stays behind in the object.
  struct TClearOnExit {
    THL7toADL& Self;
    ~TClearOnExit() { Self.Clear(); }
  } clearOnExit{*this};

  TRef<TEHRArchetype> archetype = MakeRef<TEHRArchetype>(kHL7toADLUnknownID);
  FADL = archetype;
  FArchetype = archetype.get();
  IArchetype* controller = FADL.get();
  // The three sections have to exist before the loop: the OBR methods add to the definition and
  // the terms, and AddArchetypeHeader fills the description.
  FADL->SetDescription(std::make_unique<TdADL>(controller));
  FADL->SetDefinition(std::make_unique<TcADL>(controller));
  FADL->SetOntology(std::make_unique<TdADL>(controller));
  // Stays the name when the message has no OBR that can be retrieved.
  FArchetypeName = kHL7toADLUnknownID;

  THL7MsgTranslator& decoder = combo.HL7Decoder();
  const int count = decoder.GetCount();
  for (int i = 0; i < count; ++i) {
    // Segments of other kinds match neither branch and are passed over, as are those that cannot
    // be retrieved.
    const std::string name = decoder.GetSegmentName(i);
    if (name == "OBR") {
      TRef<IOBR> obr;
      if (!decoder.RetrieveSegment(i, obr)) continue;
      if (desiredFormat == TadlFormat::openEHR) {
        int obxCount = 0;
        // Looks ahead without consuming: for OBR, OBX, OBX, OBR the first OBR counts 2, and the
        // main loop still visits both OBX segments. The count becomes the upper bound of the
        // "items" cardinality.
        while (i + 1 + obxCount < count && decoder.GetSegmentName(i + 1 + obxCount) == "OBX")
          ++obxCount;
        AddOBRAsObservation(*obr, obxCount);
      } else {
        AddOBRAsDataGroup(*obr);
      }
    } else if (name == "OBX") {
      TRef<IOBX> obx;
      if (!decoder.RetrieveSegment(i, obx)) continue;
      if (!FOBRcADL) {
        // Nothing to hang it on: an OBX before the first OBR is left out, not put elsewhere.
        const TRef<IHL7CE> id = obx->GetObservation_Identifier();
        if (TRef<IebLog> log = FrameworkLog())
          log->SendString(2, kHL7toADLOBXBeforeOBR,
                          id ? id->GetIdentifier() + "^" + id->GetText() + "^" +
                                   id->GetNameOfCodingSystem()
                             : std::string());
        continue;
      }
      if (desiredFormat == TadlFormat::openEHR)
        AddOBXAsElement(*obx);
      else
        AddOBXAsDataElement(*obx);
    }
  }
  // Waits for the end of the loop because each OBR sets FArchetypeName; with several, the last one
  // names the archetype.
  AddArchetypeHeader();
  FADL->OntologyManager()->UpdateHeaders();
  // The return value is copied from FADL before clearOnExit empties it, so the caller's reference
  // keeps the archetype alive.
  return FADL;
}

// Makes an object node with a term of its own. The code AddTerms gives back is its only reference,
// so the parent files it under that code and not under its type name.
std::unique_ptr<TcADLStatement> THL7toADL::NewObject(const std::string& name,
                                                     const std::string& text,
                                                     const std::string& description) {
  TRef<TTermList> terms = MakeRef<TTermList>();
  terms->AddItem(kEnglish, text, description, ttDefinition);
  auto statement = NewStatement(FADL.get(), name);
  SetReference(*statement, FADL.get(), FADL->OntologyManager()->AddTerms(*terms));
  return statement;
}

// Builds one chain from the top down: OBSERVATION, data, EVENT_SERIES, events, EVENT, data,
// ITEM_TREE, items. Here `node` moves to each new child in turn, so the order of the calls is the
// nesting.
void THL7toADL::AddOBRAsObservation(IOBR& obr, int obxCount) {
  IArchetype* controller = FADL.get();
  const TRef<IHL7CE> service = obr.GetUniversal_Service_ID();
  const TRef<IHL7EI> filler = obr.GetFiller_Order_No();
  // A missing field counts as empty text from here on, so the id and the terms are still built
  // from whatever the segment has.
  const std::string code = service ? service->GetIdentifier() : std::string();
  const std::string text = service ? service->GetText() : std::string();
  const std::string system = service ? service->GetNameOfCodingSystem() : std::string();
  const std::string nameSpace = filler ? filler->GetNameSpaceID() : std::string();
  const std::string universalID = filler ? filler->GetUniversalID() : std::string();
  const std::string universalIDType = filler ? filler->GetUniversalIDType() : std::string();
  const bool nata = nameSpace == kHL7toADLNATA;

  // With code GLU, universal id 1.2.3 and type ISO, the part after the prefix is
  // "GLU-1.2.3-ISO.v1". With the NATA name space and universal id 1234 it is "GLU-1234-NATA.v1",
  // and the id type is left out.
  FArchetypeName = SafeArchetypeID(
      kHL7toADLIDPrefix + code + "-" +
      (nata ? universalID + "-NATA.v1" : universalID + "-" + universalIDType + ".v1"));

  TRef<TTermList> terms = MakeRef<TTermList>();
  terms->AddItem(kEnglish, text, kHL7toADLMainTestName, ttDefinition);
  // The codes are the laboratory's own when the coding system equals its universal id. System 1234
  // with code GLU is then bound as "[NATA-1234::GLU]".
  if (nata && system == universalID) {
    const std::string terminology = std::string("NATA-") + system;
    terms->AddItem(terminology, BindingValue(terminology, code), text, ttBinding);
  } else {
    terms->AddItem(system, BindingValue(system, code), text, ttBinding);
  }
  // One code serves twice, as the archetype's concept and as the reference of the OBSERVATION,
  // which ties the top node to the concept's term.
  const std::string conceptCode = FADL->OntologyManager()->AddTerms(*terms);
  auto conceptList = std::make_unique<TReferenceList>(controller);
  conceptList->Add(conceptCode);
  FADL->SetConceptID(std::move(conceptList));

  auto observation = NewStatement(controller, "OBSERVATION");
  SetReference(*observation, controller, conceptCode);
  TcADLStatement* top = observation.get();
  FADL->Definition()->Add(std::move(observation));
  FTopLevelcADL = top;

  auto data = NewStatement(controller, "data");
  SetCardinality(*data, controller, 1, kADLUnbounded);
  TcADLStatement* node = AddChild(*top, std::move(data));
  node = AddChild(*node, NewObject("EVENT_SERIES", "history", "@structural@"));
  auto events = NewStatement(controller, "events");
  SetCardinality(*events, controller, 1, kADLUnbounded);
  node = AddChild(*node, std::move(events));
  auto event = NewObject("EVENT", "any event", "");
  SetOccurrences(*event, controller, 1, kADLUnbounded);
  node = AddChild(*node, std::move(event));
  node = AddChild(*node, NewStatement(controller, "data"));
  node = AddChild(*node, NewObject("ITEM_TREE", "tree", "@Structural@"));
  auto items = NewStatement(controller, "items");
  SetCardinality(*items, controller, 1, obxCount);
  items->SetListTypes(ltOrdered);
  // The elements of the OBX segments that follow land in this "items" node until the next OBR
  // replaces it.
  FOBRcADL = AddChild(*node, std::move(items));
}

void THL7toADL::AddOBRAsDataGroup(IOBR& obr) {
  IArchetype* controller = FADL.get();
  const TRef<IHL7CE> service = obr.GetUniversal_Service_ID();
  const TRef<IHL7EI> filler = obr.GetFiller_Order_No();
  const std::string code = service ? service->GetIdentifier() : std::string();
  const std::string system = service ? service->GetNameOfCodingSystem() : std::string();
  // Code 718-7, system LN and name space LAB give "_718-7.LN.LAB." followed by the domain suffix;
  // the underscore is there because the code begins with a digit.
  FArchetypeName = SafeArchetypeID(code + "." + system + "." +
                                   (filler ? filler->GetNameSpaceID() : std::string()) + "." +
                                   kHL7toADLDomainSuffix);

  TRef<TTermList> terms = MakeRef<TTermList>();
  terms->AddItem(kEnglish, service ? service->GetText() : std::string(), kHL7toADLMainTestName,
                 ttDefinition);
  terms->AddItem(system, system, "", ttBinding);
  const std::string conceptCode = FADL->OntologyManager()->AddTerms(*terms);
  auto conceptList = std::make_unique<TReferenceList>(controller);
  conceptList->Add(conceptCode);
  FADL->SetConceptID(std::move(conceptList));

  auto group = NewStatement(controller, "DATA_GROUP");
  SetReference(*group, controller, conceptCode);
  SetCardinality(*group, controller, 1, kADLUnbounded);
  TcADLStatement* top = group.get();
  FADL->Definition()->Add(std::move(group));
  FTopLevelcADL = top;
  // The group takes the elements directly, so here the top-level node and the parent for OBX
  // segments are the same statement.
  FOBRcADL = top;
}

std::string THL7toADL::AddOBXTerm(IOBX& obx) {
  TRef<IHL7CE> ce = obx.GetObservation_Identifier();
  std::string text = ce ? ce->GetText() : std::string();
  if (text.empty() && ce) {
    if (IsLOINCIndexCode(ce->GetIdentifier())) {
      text = kHL7toADLComment;
    } else if (ce->GetNameOfCodingSystem() == kPITSystem) {
      // A fresh CE takes the place of the segment's own, which is left unchanged. The binding
      // below then becomes "[AUSPDI::PIT]" in place of one with the original code.
      TRef<IHL7CE> pit = MakeRef<TDefaultCE>();
      pit->SetIdentifier(kPITSystem);
      pit->SetNameOfCodingSystem(kAUSPDISystem);
      ce = pit;
      text = kHL7toADLPITDisplay;
    } else if (IsDisplayObservationCode(ce, nullptr)) {
      text = kHL7toADLDisplaySegment;
    }
  }
  TRef<TTermList> terms = MakeRef<TTermList>();
  terms->AddItem(kEnglish, text, kHL7toADLDescribesTest, ttDefinition);
  if (ce && !ce->GetIdentifier().empty()) {
    const std::string system = ce->GetNameOfCodingSystem();
    terms->AddItem(system, BindingValue(system, ce->GetIdentifier()), "", ttBinding);
    // A LOINC code can bring a second binding with it: 718-7 under LN adds "[LN::718-7]" and, when
    // the lookup finds a concept, a SNOMED-CT one. The alternate code below goes the same way.
    if (system == kLOINCSystem) AddSnomedBinding(ce->GetIdentifier(), *terms);
  }
  // An alternate is bound only when it has both a code and a coding system, as the binding text
  // names both.
  if (ce && !ce->GetAlternateIdentifier().empty() &&
      !ce->GetNameOfAlternateCodingSystem().empty()) {
    const std::string system = ce->GetNameOfAlternateCodingSystem();
    terms->AddItem(system, BindingValue(system, ce->GetAlternateIdentifier()), "", ttBinding);
    if (system == kLOINCSystem) AddSnomedBinding(ce->GetAlternateIdentifier(), *terms);
  }
  return FADL->OntologyManager()->AddTerms(*terms);
}

void THL7toADL::AddSnomedBinding(const std::string& loincCode, TTermList& termList) {
  // With the option off, the terminology cache is not asked at all.
  if (!FFindSnomedCodes) return;
  const TRef<ISMConceptList> concepts = SMCache()->LOINCtoSnomed(loincCode);
  if (!concepts || concepts->ChildCount() < 1) return;
  // Only the first concept is used, even when the LOINC code maps to several.
  const TRef<ISMConcept> first = concepts->GetChildConcept(0);
  if (!first || first->ConceptID() == kNoSnomedMapping) return;
  termList.AddItem(kSnomedBinding, BindingValue(kSnomedBinding, first->ConceptID()), "",
                   ttBinding);
}

// Makes an ELEMENT whose "value" holds a dADL body: the property, then a "list" with one entry "1"
// for units, magnitude and reference range. FOBRcADL must be set, which Convert checks before
// calling.
void THL7toADL::AddOBXAsElement(IOBX& obx) {
  IArchetype* controller = FADL.get();
  auto element = NewStatement(controller, "ELEMENT");
  // This call also stores the observation's term in the ontology, so it should run once for each
  // OBX.
  SetReference(*element, controller, AddOBXTerm(obx));
  SetOccurrences(*element, controller, 0, 1);

  const std::string property = ValueTypeToADLProperty(obx);
  const TRef<IHL7CE> units = obx.GetUnits();
  const std::string unitCode = units ? units->GetIdentifier() : std::string();
  const std::string range = obx.GetReferences_Range();
  const bool measured = property == "numeric" || property == "count";

  auto body = std::make_unique<TdADL>(controller);
  body->Add(DADLString(controller, "property", property));
  // A measured value gets the entry even without units and range, because its magnitude goes
  // there. An NM with neither has a list with the magnitude alone; an FT with neither has just the
  // property.
  if (!unitCode.empty() || !range.empty() || measured) {
    auto entry = DADLNode(controller, "list", "1");
    if (!unitCode.empty()) entry->Add(DADLString(controller, "units", unitCode));
    if (measured)
      entry->Add(TdADLLeaf::CreateStringNode(controller, "magnitude", "", kHL7toADLMagnitude,
                                             adlMatch));
    if (!range.empty()) entry->Add(DADLString(controller, "referencerange", range));
    auto list = DADLNode(controller, "list");
    // Add takes ownership, so the nodes are finished from the inside out: entry, then list, then
    // body.
    list->Add(std::move(entry));
    body->Add(std::move(list));
  }
  auto value = NewStatement(controller, "value");
  // Set before the value joins the element, while its match slot is still free. In the tree
  // display the statement then shows the entries of this body as its own.
  value->AddMatch(std::make_unique<TdADLMatch>(controller, std::move(body)));
  element->Add(std::move(value));
  FOBRcADL->Add(std::move(element));
}

// Takes the same facts as AddOBXAsElement, but gives each an attribute child with a match of its
// own instead of one dADL body.
void THL7toADL::AddOBXAsDataElement(IOBX& obx) {
  IArchetype* controller = FADL.get();
  auto element = NewStatement(controller, "DATA_ELEMENT");
  SetReference(*element, controller, AddOBXTerm(obx));
  SetCardinality(*element, controller, 0, 1);

  const std::string property = ValueTypeToADLProperty(obx);
  const TRef<IHL7CE> units = obx.GetUnits();
  const std::string unitCode = units ? units->GetIdentifier() : std::string();
  const std::string range = obx.GetReferences_Range();
  auto match = [&](const std::string& name, std::unique_ptr<TMatch> value) {
    auto attribute = NewStatement(controller, name);
    // Has to come before the Add below, which would put an object match in the empty slot and make
    // AddMatch fail its assertion.
    attribute->AddMatch(std::move(value));
    element->Add(std::move(attribute));
  };
  match("DATATYPE", std::make_unique<TMatch>(controller, property));
  // Here "count" is not treated as measured: an NM without units or range gets DATATYPE alone,
  // while one in mmol/L gets DATATYPE, UNITS and MAGNITUDE from 0 upwards.
  if (!unitCode.empty() || !range.empty() || property == "numeric") {
    if (!unitCode.empty()) match("UNITS", std::make_unique<TMatch>(controller, unitCode));
    if (property == "numeric")
      match("MAGNITUDE", std::make_unique<TIntegerRange>(controller, 0, kADLUnbounded));
    if (!range.empty()) match("REFERENCE_RANGE", std::make_unique<TMatch>(controller, range));
  }
  FOBRcADL->Add(std::move(element));
}

std::string THL7toADL::AuthorLine() const {
  // An author that was set wins, and the framework is then not asked.
  if (!FAuthor.empty()) return FAuthor;
  try {
    TRef<IFramework> framework = Framework();
    // Without a framework the login stays null and the author is written as empty text.
    TRef<IebLogin> login = framework ? framework->Security() : nullptr;
    // Only a user already logged in: asking for the name would otherwise bring up the log-in.
    return login && login->GetActive() ? login->CurrentUser() : std::string();
  } catch (const Exception&) {
    // A program without a log-in service has no user to name.
    return {};
  }
}

void THL7toADL::AddArchetypeHeader() {
  IArchetype* controller = FADL.get();
  FADL->SetArchetypeID(FArchetypeName);
  TdADL* description = FADL->Description();
  description->Add(DADLString(controller, "author", AuthorLine()));
  auto submission = DADLNode(controller, "submission");
  submission->Add(DADLString(controller, "organisation", kHL7toADLOrganisation));
  submission->Add(DADLString(controller, "date", FormatDateTime("yyyy-mm-dd", Now())));
  description->Add(std::move(submission));
  description->Add(DADLString(controller, "status", "experimental"));
  description->Add(DADLString(controller, "revision", "1.0"));
  // Two nodes share one name: the outer "description" holds an inner one qualified by language, so
  // another language would be a further inner node beside "en".
  auto english = DADLNode(controller, "description", kEnglish);
  english->Add(DADLString(controller, "purpose", "Illustrate ADL describing HL7"));
  english->Add(DADLString(controller, "use", "experimental"));
  english->Add(DADLString(controller, "misuse", "please"));
  auto details = DADLNode(controller, "description");
  details->Add(std::move(english));
  description->Add(std::move(details));
  // An entry of the description only. The form TcADLStatement writes follows the archetype's
  // Version(), not this text.
  description->Add(DADLString(controller, "adl_version", "1.2"));
  description->Add(DADLString(controller, "rights", "free"));
}

}  // namespace halyard::adl
