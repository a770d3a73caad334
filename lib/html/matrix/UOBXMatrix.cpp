// The cumulative result matrix: which observations of a result are taken, and into which column.
#include "html/matrix/UOBXMatrix.h"

#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"

namespace halyard {
namespace {

// These two identifiers are skipped by AddResult. The two filtered ways of adding do not test for
// them and take such an observation when its code is listed.
constexpr const char* kMatrixSignatureObservationID = "QD_SIGNATURE_V1";
constexpr const char* kMatrixAUSETAObservationID = "AUSETAV1";
constexpr const char* kMatrixLabNumberName = "LN";

// Gives an empty title when the OBR names no service, so callers can hand the answer on without a
// test.
std::string MatrixServiceTitle(const TRef<IOBR>& obr) {
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  return service ? service->GetText() : "";
}

bool MatrixIsCommentObservation(const TRef<IHL7CE>& id) {
  TRef<IHL7Registrar> registrar = Framework()->HL7Registrar();
  TRef<IHL7RegistrarCodeSets> codeSets =
      registrar ? Supports<IHL7RegistrarCodeSets>(registrar) : nullptr;
  // Without a registrar or its code sets the answer is false, so comment observations are then
  // held back by AddResult's other tests alone.
  return codeSets && codeSets->IsLOINCCodeComment(id);
}

// The codes of a coded element as a plain value, for comparisons repeated many times.
TRef<IHL7CE> MatrixCodeValue(const TRef<IHL7CE>& ce) {
  // Both text fields are left empty, so the copy serves for matching codes and must not be used
  // where a name is shown.
  return TRef<IHL7CE>(MakeRef<TDefaultCE>(ce->GetIdentifier(), "", ce->GetNameOfCodingSystem(),
                                          ce->GetAlternateIdentifier(), "",
                                          ce->GetNameOfAlternateCodingSystem()));
}

// Compared with regard to case. AddResult alone applies this test, so FT observations reach the
// matrix through the other ways of adding.
bool MatrixValueTypeTaken(const std::string& valueType) {
  return valueType == "ST" || valueType == "NM" || valueType == "SN";
}

}  // namespace

TCustomOBXMatrix::~TCustomOBXMatrix() { Clear(); }

// The three are emptied together: were the duplicate keys kept, the same results added again would
// be dropped as repeats and the new table would stay empty.
void TCustomOBXMatrix::Clear() {
  FOBXList.Clear();
  FDuplicateHashList.clear();
  FOBR_Count = 0;
}

// Set this before the first column opens. Existing columns keep the keys they were given, so a
// later change would compare keys with a lab number against keys without one.
void TCustomOBXMatrix::SetAggregationMode(TAggregationMode value) {
  FAggregationMode = value;
  FOBXList.SetAggregationMode(value);
}

// The flag makes the list switch to the one-line date heading at the next new column. Header rows
// are built once, with the first column, so it has to be set before that.
void TCustomOBXMatrix::SetAPUTSDisplay(bool value) {
  FAPUTSDisplay = value;
  FOBXList.SetAPUTSDisplay(value);
}

void TCustomOBXMatrix::SetServiceIDFilter(const TStringList* filter) {
  if (filter)
    FServiceIDFilter = *filter;
  else
    FServiceIDFilter.Clear();
}

// This row and the two below are chosen by position, not by key. With the two-line date heading,
// rows 0, 1 and 2 are year, day/month and time; with the one-line heading they are date, time and
// lab number.
TDisplayRow* TCustomOBXMatrix::YearRow() const {
  return LOINC_Count() >= 1 ? &Items(0) : nullptr;
}

TDisplayRow* TCustomOBXMatrix::MonthDayRow() const {
  return LOINC_Count() >= 2 ? &Items(1) : nullptr;
}

TDisplayRow* TCustomOBXMatrix::TimeRow() const {
  return LOINC_Count() >= 3 ? &Items(2) : nullptr;
}

void TCustomOBXMatrix::OpenColumn(const std::string& observationDate,
                                  const std::string& reportTitle, const std::string& labNumber) {
  // A result merged into an existing column answers false and is not counted: three results, two
  // of them with equal keys under a merging mode, give a count of 2.
  if (FOBXList.Add_OBR(observationDate, reportTitle, labNumber)) ++FOBR_Count;
}

std::string TCustomOBXMatrix::GetLabNumber(const TRef<IOBR>& obr) {
  std::string labNumber;
  if (TRef<IHL7OBR20QLD> qld = obr->GetHL7QLDData())
    labNumber = qld->GetValues().Values(kMatrixLabNumberName);
  // Also reached when OBR-20 is there but its entry is missing or blank. With no filler number
  // either, the answer is empty.
  if (labNumber.empty()) {
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    if (filler) labNumber = filler->GetEntityIdentifier();
  }
  return labNumber;
}

// The first call for an observation records it, so asking twice about the same one answers true
// the second time. Call it once, after the other filters. A GLU value 5.4 sent twice under one
// date and lab number is taken once; the same test corrected to 5.6 has another key and passes.
bool TCustomOBXMatrix::OBXisDuplicate(const TRef<IOBX>& obx, const std::string& obrDate,
                                      const std::string& labNumber) {
  const std::string observed = obx->GetDate_Of_Observation();
  std::string key = obx->GetObservation_Identifier()->GetIdentifier() + "|" +
                    obx->GetValue_Type() + "|" + observed + "|" + labNumber;
  if (observed.empty()) key += obrDate;
  // The first value alone enters the key. A value that is not a simple type adds nothing, and such
  // observations are told apart by the other parts.
  if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    key += simple->GetSimpleTypeValue(false);
  return !FDuplicateHashList.insert(UpperCase(key)).second;
}

bool TCustomOBXMatrix::ServiceAccepted(const TRef<IOBR>& obr) const {
  if (FServiceIDFilter.Count() == 0) return true;
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  // An OBR without a service becomes "-", so a filter can still accept it with a line holding just
  // that; GLU in coding system LN becomes "GLU-LN".
  const std::string id =
      service ? service->GetIdentifier() + "-" + service->GetNameOfCodingSystem() : "-";
  return FServiceIDFilter.IndexOf(id) >= 0;
}

// Sets no key ID, so the new cells carry the one the last result set.
void TCustomOBXMatrix::AddDatedOBX(const TRef<IOBX>& obx) {
  OpenColumn(obx->GetDate_Of_Observation(), "", "");
  FOBXList.Add_OBX(obx, TRenderFTStrategy::ftDefault);
}

bool TCustomOBXMatrix::AddResult(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID,
                                 const TStringList* inclCodes, bool skipEmptyDates) {
  HALYARD_ASSERT(orx, "AddResult needs a result message");
  TRef<IOBR> obr = orx->GetOBR();
  // Tested before anything is written, so a refused OBR leaves rows, columns, key ID and duplicate
  // keys unchanged.
  if (!ServiceAccepted(obr)) return false;
  FOBXList.SetKeyID(std::to_string(keyID));
  const std::string obrDate = obr->GetObservation_Date();
  const std::string title = MatrixServiceTitle(obr);
  bool opened = false;
  if (!skipEmptyDates) {
    OpenColumn(obrDate, title, "");
    opened = true;
  }
  bool taken = false;
  std::string lastText;
  const std::int32_t count = orx->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // The message has a current OBX that GetOBX reads, so the index must be set first; after the
    // loop it stays on the last observation.
    orx->SetOBXIndex(index);
    TRef<IOBX> obx = orx->GetOBX();
    TRef<IHL7CE> id = obx->GetObservation_Identifier();
    if (MatrixIsCommentObservation(id)) continue;
    // The first observation is exempt from this test and is judged by the remaining ones.
    if (index > 0 && IsDisplayObservationCode(id, nullptr)) continue;
    const std::string code = id->GetIdentifier();
    if (code == kMatrixSignatureObservationID || code == kMatrixAUSETAObservationID) continue;
    if (!MatrixValueTypeTaken(obx->GetValue_Type())) continue;
    // An observation named like the one before passes the code test.
    if (inclCodes && id->GetText() != lastText && inclCodes->IndexOf(code) < 0) continue;
    // Updated just for observations that got this far, so a run of equal names hangs on a listed
    // one: listed GLU "Glucose" lets an unlisted neighbour named "Glucose" through.
    lastText = id->GetText();
    // Comes after the filters, so that a skipped observation is not remembered, and before the
    // column opens, so that with skipEmptyDates a result of nothing but repeats leaves no empty
    // column.
    if (OBXisDuplicate(obx, obrDate, GetLabNumber(obr))) continue;
    if (!opened) {
      OpenColumn(obrDate, title, "");
      opened = true;
    }
    FOBXList.Add_OBX(obx, TRenderFTStrategy::ftDefault);
    taken = true;
  }
  return skipEmptyDates ? taken : true;
}

void TCustomOBXMatrix::AddResultFiltered(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID,
                                         const TStringList& obxCodeList) {
  HALYARD_ASSERT(orx, "AddResultFiltered needs a result message");
  const auto listed = [&obxCodeList](const TRef<IOBX>& obx) {
    TRef<IHL7CE> id = obx->GetObservation_Identifier();
    return obxCodeList.IndexOf(id->GetIdentifier()) >= 0 ||
           obxCodeList.IndexOf(id->GetAlternateIdentifier()) >= 0;
  };
  const std::int32_t count = orx->GetOBXCount();
  bool any = false;
  // A first pass that stops at the first hit, because a column once opened cannot be taken back.
  // Neither the service filter nor the duplicate test is applied in this method.
  for (std::int32_t index = 0; index < count && !any; ++index) {
    orx->SetOBXIndex(index);
    any = listed(orx->GetOBX());
  }
  if (!any) return;
  TRef<IOBR> obr = orx->GetOBR();
  FOBXList.SetKeyID(std::to_string(keyID));
  OpenColumn(obr->GetObservation_Date(), MatrixServiceTitle(obr), "");
  for (std::int32_t index = 0; index < count; ++index) {
    orx->SetOBXIndex(index);
    TRef<IOBX> obx = orx->GetOBX();
    if (listed(obx)) FOBXList.Add_OBX(obx, TRenderFTStrategy::ftDefault);
  }
}

void TCustomOBXMatrix::AddResultFilteredByCE(const TRef<IMESSAGE_ORX>& orx, std::int32_t keyID,
                                             const TRef<ICumulativeSpecification>& specification) {
  TRef<IHL7CEList> codes = specification->GetCumulativeCodes();
  HALYARD_ASSERT(orx, "AddResultFilteredByCE needs a result message");
  // The codes read once into plain values: the list may be a decoder over message text.
  std::vector<TRef<IHL7CE>> codeValues;
  const std::int32_t codeCount = codes ? codes->GetCount() : 0;
  for (std::int32_t index = 0; index < codeCount; ++index)
    codeValues.push_back(MatrixCodeValue(codes->GetItem(index)));
  const std::int32_t count = orx->GetOBXCount();
  // Remembers the matches so that the second pass need not compare codes again. A negative count
  // is turned into 0, since the cast would make it a huge size.
  std::vector<bool> matching(static_cast<std::size_t>(count < 0 ? 0 : count));
  bool any = false;
  for (std::int32_t index = 0; index < count; ++index) {
    orx->SetOBXIndex(index);
    const TRef<IHL7CE> id = MatrixCodeValue(orx->GetOBX()->GetObservation_Identifier());
    for (const TRef<IHL7CE>& code : codeValues) {
      if (!CECodesMatch(id, code)) continue;
      matching[index] = true;
      any = true;
      break;
    }
  }
  if (!any) return;
  TRef<IOBR> obr = orx->GetOBR();
  const std::string obrDate = obr->GetObservation_Date();
  const std::string labNumber = GetLabNumber(obr);
  FOBXList.SetKeyID(std::to_string(keyID));
  // Opened before the duplicate test below, unlike in AddResult with skipEmptyDates: a result
  // whose matches are all repeats still gets its column, with header cells and no values.
  OpenColumn(obrDate, MatrixServiceTitle(obr), labNumber);
  const TRenderFTStrategy strategy = specification->GetRenderFTStrategy();
  for (std::int32_t index = 0; index < count; ++index) {
    if (!matching[index]) continue;
    orx->SetOBXIndex(index);
    TRef<IOBX> obx = orx->GetOBX();
    if (!OBXisDuplicate(obx, obrDate, labNumber)) FOBXList.Add_OBX(obx, strategy);
  }
}

}  // namespace halyard
