// Past-history entries as SNOMED CT context objects: their values, the readers of the three
// entry layouts of the clinical-history record, and the list that keeps them.
#include "history/model/ebPastHistory.h"

#include "archetype/ArchetypedMessageReader.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilCompare.h"

namespace halyard {
namespace {

// Reads the first observation value of the node's OBX segment as interface I. A value without that
// interface raises EInvalidCast instead of coming back null, so callers use the result unchecked.
// Callers first make sure that the node is not structural.
template <class I>
TRef<I> ContextNodeValue(TArchetypeNode* node) {
  TRef<I> value = Supports<I>(node->asOBX()->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

TRef<IHL7CE> ContextNodeCoded(TArchetypeNode* node) {
  return ContextNodeValue<IHL7CE>(node);
}

// Numeric nodes are read through here too, as text that the caller converts.
std::string ContextNodeText(TArchetypeNode* node) {
  return ContextNodeValue<IHL7SimpleTypes>(node)->GetSimpleTypeValue(false);
}

// Copies the coded value of a node that has a segment; a structural node is passed over.
void CopyContextNodeCoded(TArchetypeNode* node, const TRef<IHL7CE>& dest) {
  // The copy goes into the object dest already holds. When the node is passed over, dest keeps its
  // earlier content.
  if (!node->isStructural()) AssignCE(ContextNodeCoded(node), dest, THL7Version::hl7v_unknown);
}

bool ContextNodeIsTrue(TArchetypeNode* node) {
  return IsSNOMEDTrueCE(ContextNodeCoded(node));
}

// The structural test has to come first: it keeps the segment from being asked of a node that has
// none.
bool ContextNodeHasType(TArchetypeNode* node, const char* valueType) {
  return !node->isStructural() && node->asOBX()->GetValue_Type() == valueType;
}

}  // namespace

// The four coded values exist from the start because the readers write into them in place, as the
// text branch of ReadFromNode does with its setters.
TCENSnomedContextObject::TCENSnomedContextObject()
    : FFocusConcept(MakeRef<TDefaultCE>()),
      FSpecificContext(MakeRef<TDefaultCE>()),
      FSubjectRelationShipContext(MakeRef<TDefaultCE>()),
      FTemporalContext(MakeRef<TDefaultCE>()) {}

bool TCENSnomedContextObject::HasDates() {
  return !Trim(FFocusConceptTS).empty() || !Trim(FFocusConceptEndTS).empty();
}

// Children are taken by position, so index 0 is E.1 and index 3 is E.4. A shorter node is
// accepted: with two children only the subject relationship and temporal context are read, and the
// focus concept, notes and active flag stay as they were.
void TCENSnomedContextObject::ReadFromNode(TArchetypeNode* node) {
  CopyContextNodeCoded(node->GetChild(0), FSubjectRelationShipContext);
  const std::int32_t count = node->Count();
  if (count > 1) CopyContextNodeCoded(node->GetChild(1), FTemporalContext);
  if (count > 2) CopyContextNodeCoded(node->GetChild(2), FSpecificContext);
  if (count <= 3) return;
  TArchetypeNode* cluster = node->GetChild(3);
  TArchetypeNode* findings = cluster->GetChild(0);
  if (findings->Count() > 0) {
    TArchetypeNode* focus = findings->GetChild(0);
    if (!focus->isStructural()) {
      const TRef<IOBX> obx = focus->asOBX();
      const std::string valueType = obx->GetValue_Type();
      // ST and FT hold plain text and would fail the coded read. Other types are tried as coded
      // values.
      if (valueType != "ST" && valueType != "FT") {
        try {
          AssignCE(ContextNodeCoded(focus), FFocusConcept, THL7Version::hl7v_unknown);
        } catch (const Exception&) {
          // Logging is optional; with no log the exception is still raised again.
          if (const TRef<IebLog> log = FrameworkLog())
            log->SendString(llError, kContextObjectReadSource,
                            Format(kContextObjectReadFailure, {obx->GetObservation_SubID(), valueType}));
          // By now the contexts have been copied, but the date, notes and active flag have not, so
          // an entry whose read failed is only partly filled.
          throw;
        }
      } else {
        // A focus given as text: a coded value of that text alone.
        FFocusConcept->SetIdentifier("");
        // The other five components are blanked so that codes from an earlier read cannot stay
        // beside the new text.
        FFocusConcept->SetText(ContextNodeText(focus));
        FFocusConcept->SetNameOfCodingSystem("");
        FFocusConcept->SetAlternateIdentifier("");
        FFocusConcept->SetAlternateText("");
        FFocusConcept->SetNameOfAlternateCodingSystem("");
      }
      // Applies to coded and text concepts alike; the end date is not touched.
      FFocusConceptTS = obx->GetDate_Of_Observation();
    }
  }
  if (cluster->Count() > 1 && !cluster->GetChild(1)->isStructural())
    FNotes = ContextNodeText(cluster->GetChild(1));
  // Set before the optional node is looked at, so a reused entry does not keep an old false. A
  // cluster of two children gives true; a third child decides by its own coded value.
  FisActiveProblem = true;
  if (cluster->Count() > 2 && !cluster->GetChild(2)->isStructural())
    FisActiveProblem = ContextNodeIsTrue(cluster->GetChild(2));
}

void TCENSnomedContextObject::ReadFromValues(const TRef<IHL7CE>& focusConcept,
                                             const std::string& focusConceptTS,
                                             bool isActiveProblem,
                                             const TRef<IHL7CE>& specificContext,
                                             const TRef<IHL7CE>& subjectRelationShipContext,
                                             const TRef<IHL7CE>& temporalContext,
                                             const std::string& notes) {
  AssignCE(focusConcept, FFocusConcept, THL7Version::hl7v_unknown);
  AssignCE(specificContext, FSpecificContext, THL7Version::hl7v_unknown);
  AssignCE(subjectRelationShipContext, FSubjectRelationShipContext, THL7Version::hl7v_unknown);
  AssignCE(temporalContext, FTemporalContext, THL7Version::hl7v_unknown);
  FFocusConceptTS = focusConceptTS;
  FisActiveProblem = isActiveProblem;
  FNotes = notes;
}

void TCENSnomedContextObject::ReadFromValues(
    const TRef<IHL7CE>& focusConcept, const std::string& focusConceptTS,
    const std::string& focusConceptEndTS, bool isActiveProblem, const TRef<IHL7CE>& specificContext,
    const TRef<IHL7CE>& subjectRelationShipContext, const TRef<IHL7CE>& temporalContext,
    const std::string& notes) {
  // The shorter overload leaves the end date alone, so it is stored separately afterwards.
  ReadFromValues(focusConcept, focusConceptTS, isActiveProblem, specificContext,
                 subjectRelationShipContext, temporalContext, notes);
  FFocusConceptEndTS = focusConceptEndTS;
}

// The layout is flat, with notes and flag directly under the node. The three contexts are not read
// and keep what they held.
void TCENSnomedSurgicalHistoryContextObject::ReadFromNode(TArchetypeNode* node) {
  TArchetypeNode* focus = node->GetChild(0);
  if (!focus->isStructural()) {
    AssignCE(ContextNodeCoded(focus), FFocusConcept, THL7Version::hl7v_unknown);
    FFocusConceptTS = focus->asOBX()->GetDate_Of_Observation();
  }
  const std::int32_t count = node->Count();
  if (count > 1 && !node->GetChild(1)->isStructural()) FNotes = ContextNodeText(node->GetChild(1));
  FisActiveProblem = true;
  if (count > 2 && !node->GetChild(2)->isStructural())
    FisActiveProblem = ContextNodeIsTrue(node->GetChild(2));
}

// Only the focus concept is found by position. The other children are matched by ID, so they may
// be missing or in any order, and the last of two with the same ID wins. The active flag is not
// read here.
void TCENSnomedPastHistoryContextObject::ReadFromNode(TArchetypeNode* node) {
  TArchetypeNode* focus = node->GetChild(0);
  if (!focus->isStructural()) {
    AssignCE(ContextNodeCoded(focus), FFocusConcept, THL7Version::hl7v_unknown);
    FFocusConceptTS = focus->asOBX()->GetDate_Of_Observation();
  }
  for (std::int32_t index = 1; index < node->Count(); ++index) {
    TArchetypeNode* child = node->GetChild(index);
    if (child->isStructural()) continue;
    const std::string& id = child->ID();
    if (SameText(id, "2")) {
      // The message's value replaces the stored one.
      FTemporalContext = ContextNodeCoded(child);
    } else if (SameText(id, "3")) {
      // A value that is not a range is ignored and the focus concept's observation date stands.
      // Otherwise the range wins: observed 20100105 with range 20090301 to 20090410 ends as start
      // 20090301, end 20090410.
      if (TRef<IHL7DR> range = Supports<IHL7DR>(child->asOBX()->GetObservation_Value(0))) {
        FFocusConceptTS = range->GetRangeStartDate();
        FFocusConceptEndTS = range->GetRangeEndDate();
      }
    } else if (SameText(id, "4")) {
      FNotes = ContextNodeText(child);
    }
  }
}

void TCENSnomedFamilyHistoryContextObject::ReadFromNode(TArchetypeNode* node) {
  TCENSnomedContextObject::ReadFromNode(node);
  // The base reader returns quietly on a short node, so the count is tested again before child 3
  // is used.
  if (node->Count() <= 3 || node->GetChild(3)->Count() < 1) return;
  TArchetypeNode* findings = node->GetChild(3)->GetChild(0);
  const std::int32_t count = findings->Count();
  // A value of another type leaves the age unchanged; NM text that is not a whole number gives 0,
  // so "42" gives 42 and "42.5" gives 0.
  if (count > 1 && ContextNodeHasType(findings->GetChild(1), "NM"))
    FAgeAtOnset = StrToIntDef(ContextNodeText(findings->GetChild(1)), 0);
  if (count > 2 && ContextNodeHasType(findings->GetChild(2), "CE"))
    FCauseofDeath = ContextNodeIsTrue(findings->GetChild(2));
  if (count > 3 && ContextNodeHasType(findings->GetChild(3), "NM"))
    FAgeAtDeath = StrToIntDef(ContextNodeText(findings->GetChild(3)), 0);
}

TCENSnomedContextList::TCENSnomedContextList() : Flist(MakeRef<TLockedInterfaceList>()) {}

std::int32_t TCENSnomedContextList::Add(const TRef<ISnomedContextObject>& contextObject) {
  return Flist->Add(contextObject);
}

void TCENSnomedContextList::Clear() {
  Flist->Clear();
}

void TCENSnomedContextList::Delete(std::int32_t index) {
  Flist->Delete(index);
}

std::int32_t TCENSnomedContextList::GetCount() {
  return Flist->GetCount();
}

// The list stores plain interfaces, so the entry is queried back to its own interface on the way
// out.
TRef<ISnomedContextObject> TCENSnomedContextList::GetItem(std::int32_t index) {
  return Supports<ISnomedContextObject>(Flist->Get(index));
}

}  // namespace halyard
