// Display kinds of order groups and the OBX column scan.
#include "html/style/UDisplaySegmentTypes.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

// Turns the observations of an order group into the list of ways it can be shown, picks the active
// way, and records which table columns the observations call for. BuildDisplaySegmentTypes fills
// the group's list and, when the parameters ask for it, reorders it; the two select functions work
// on finished lists, so building and reordering must come first. ScanOBXColumns does not use those
// lists and writes to the parameters' OBX state instead. Both walks over a sequence move its
// current OBX, which a caller iterating the same sequence has to allow for.
template <class I>
TRef<I> FirstValueAs(const TRef<IOBX>& obx) {
  TRef<I> value = Supports<I>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

// Value types other than ED and RP return before the value is read, so the EInvalidCast of
// FirstValueAs can arise only for these two.
bool HasDicomData(const TRef<IOBX>& obx, const std::string& valueType) {
  if (SameText(valueType, "ED")) {
    return FirstValueAs<IHL7ED>(obx)->GetData_SubType() == THL7ED_SubType::stDICOM;
  }
  if (SameText(valueType, "RP")) {
    return FirstValueAs<IHL7RP>(obx)->GetData_SubType() == THL7ED_SubType::stDICOM;
  }
  return false;
}

}  // namespace

void AddDisplaySegmentType(const TRef<IDisplaySegmentTypeList>& list, TDisplaySegmentType kind,
                           std::int32_t obxIndex, const TRef<IHTMLDisplayParams>& params,
                           bool containsContent) {
  list->Add(MakeRef<TDisplaySegmentTypeData>(
      DisplaySegmentTypeToStr(kind), DisplaySegmentTypeToCaption(kind), obxIndex, containsContent));
  // The null test on the parameters is needed because AddAtomicDisplaySegmentType passes none.
  if (kind == TDisplaySegmentType::dstHTML && params &&
      (!params->GetForWeb() || params->GetDocumentAdapter() || params->GetOnlineDocumentPrint())) {
    const TDisplaySegmentType full = TDisplaySegmentType::dstHTMLFull;
    list->Add(MakeRef<TDisplaySegmentTypeData>(DisplaySegmentTypeToStr(full),
                                               DisplaySegmentTypeToCaption(full), obxIndex, true));
  }
}

void AddAtomicDisplaySegmentType(const TRef<IDisplaySegmentTypeList>& list, bool containsContent) {
  AddDisplaySegmentType(list, TDisplaySegmentType::dstAtomic, -1, nullptr, containsContent);
}

void BuildDisplaySegmentTypes(const TRef<IOBXSequence>& sequence,
                              const TRef<IHTMLDisplayParams>& params, std::int32_t obrIndex) {
  // Groups have to be built in ascending order: an index past the container's count raises
  // EListError. Entries are added to what the list already holds, as nothing here clears it.
  TRef<IDisplaySegmentTypeList> list =
      params->GetDisplaySegmentTypeListContainer()->GetDisplaySegmentTypeList(obrIndex);
  bool anyAtomic = false;
  bool anyAtomicContent = false;
  const std::int32_t count = sequence->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    sequence->SetOBXIndex(index);
    TRef<IOBX> obx = sequence->GetOBX();
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    if (IsDisplayObservationCode(code, params->GetReportID())) {
      const std::string identifier = code->GetIdentifier();
      // Text is what remains for a display observation with an empty identifier that is not a PIT
      // code; a filled identifier decides the kind by itself.
      TDisplaySegmentType kind = TDisplaySegmentType::dstText;
      if (!identifier.empty()) {
        kind = StrToDisplaySegmentType(UpperCase(identifier));
      } else if (IsPITCode(code)) {
        kind = TDisplaySegmentType::dstOther;
      }
      AddDisplaySegmentType(list, kind, index, params, true);
    } else {
      anyAtomic = true;
      // Once one observation has content the others' values need not be read.
      if (!anyAtomicContent && !Trim(obx->ValueAsString()).empty()) anyAtomicContent = true;
    }
  }
  // Added after the walk, when it is known whether an atomic value has content; Add still puts it
  // at position 0. With OBX 0 HTML, 1 plain and 2 PDF the list becomes atomic, HTML (0), PDF (2).
  if (anyAtomic) AddAtomicDisplaySegmentType(list, anyAtomicContent);
  if (params->GetUseDisplaySegmentTypePrecedence()) ApplyDisplaySegmentTypePrecedence(params, list);
}

// The visited position runs down without following the entries it moves, as it always has; with
// each name once in the list the entries end in the preference order.
void ApplyDisplaySegmentTypePrecedence(const TRef<IHTMLDisplayParams>& params,
                                       const TRef<IDisplaySegmentTypeList>& list) {
  const TStringList& precedence = params->GetDisplaySegmentTypePrecedence();
  // Names are taken last to first because each match goes to the front, which leaves the first
  // name foremost. For entries A, P, H and the precedence H, P: moving P gives P, A, H, then
  // moving H gives H, P, A. Unnamed entries end up behind.
  for (int name = precedence.Count() - 1; name >= 0; --name) {
    for (std::int32_t position = list->GetCount() - 1; position >= 0; --position) {
      if (list->GetDisplaySegmentType(position)->GetName() == precedence[name]) {
        list->Move(position, 0);
      }
    }
  }
}

void SelectActiveDisplayTypes(const TRef<IDisplaySegmentTypeListContainer>& container,
                              const std::string& activeDisplayTypes) {
  TStringList items;
  items.SetCommaText(activeDisplayTypes);
  for (std::int32_t group = 0; group < container->GetCount(); ++group) {
    TRef<IDisplaySegmentTypeList> list = container->GetDisplaySegmentTypeList(group);
    // An empty group still uses up its item, since items are read by group number: with "0,2,1"
    // and group 1 empty, group 2 reads the 1.
    if (list->GetCount() == 0) continue;
    if (!activeDisplayTypes.empty()) {
      int position = 0;
      if (!TryStrToInt(items.Get(group), position)) throw Exception(kLinkParametersNotNumeric);
      // A number outside the list raises EListError. Other entries are not deactivated, so this
      // relies on entries that are still inactive, as they are when created.
      list->GetDisplaySegmentType(position)->SetActive(true);
      continue;
    }
    TRef<IDisplaySegmentType> first = list->GetDisplaySegmentType(0);
    // The count test keeps a lone atomic entry without content selected, as there is no entry 1 to
    // turn to.
    if (!first->GetIsAtomic() || first->GetContainsContent() || list->GetCount() == 1) {
      first->SetActive(true);
    } else {
      list->GetDisplaySegmentType(1)->SetActive(true);
    }
  }
}

void SelectDisplaySegmentType(const TRef<IDisplaySegmentTypeListContainer>& container,
                              std::int32_t activeOBXPosition) {
  if (container->GetCount() == 0) return;
  TRef<IDisplaySegmentTypeList> list = container->GetDisplaySegmentTypeList(0);
  if (list->GetCount() == 0) return;
  if (activeOBXPosition > list->GetCount() - 1) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llInfo, "Display segment position past the last entry",
                      std::to_string(activeOBXPosition));
    }
    return;
  }
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    TRef<IDisplaySegmentType> entry = list->GetDisplaySegmentType(index);
    // Compares the OBX index stored in the entry, not its place in the list, so -1 selects the
    // atomic entry. An HTML entry and its full variant share an index and both become active;
    // ActiveDisplaySegmentType then returns the earlier one.
    entry->SetActive(entry->GetIndex() == activeOBXPosition);
  }
}

void ScanOBXColumns(const TRef<IOBXSequence>& sequence, const TRef<IHTMLDisplayParams>& params,
                    std::int32_t& firstIndex, std::int32_t& lastIndex) {
  firstIndex = -1;
  lastIndex = -1;
  TRef<IOBXDisplayParams> state = params->GetOBXProperties();
  const std::int32_t count = sequence->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (firstIndex == -1) firstIndex = index;
    lastIndex = std::max(lastIndex, index);
    sequence->SetOBXIndex(index);
    TRef<IOBX> obx = sequence->GetOBX();
    const std::string valueType = obx->GetValue_Type();
    // Has to precede the skip below, which would otherwise pass over the ED and RP values that can
    // carry DICOM.
    if (HasDicomData(obx, valueType)) state->SetHaveDicom(true);
    if (SameText(valueType, "ED") || SameText(valueType, "RP") || SameText(valueType, "FT")) {
      continue;
    }
    // Only ever lowers the index: if it stands at 5 and rows 3 and 4 both have units, it becomes 3
    // and stays there.
    const auto needsHeader = [&] {
      if (index < state->GetStartHeaderIndex()) state->SetStartHeaderIndex(index);
    };
    if (obx->GetAbnormal_Flags_Count() > 0 && !obx->GetAbnormal_Flags(0).empty()) {
      state->SetHaveFlags(true);
      needsHeader();
    }
    TRef<IHL7CE> units = obx->GetUnits();
    if (units && !units->GetIdentifier().empty()) {
      state->SetHaveUnits(true);
      needsHeader();
    }
    if (!obx->GetReferences_Range().empty()) {
      state->SetHaveReferenceRange(true);
      needsHeader();
    }
    const std::string observed = obx->GetDate_Of_Observation();
    // The dates are compared as text, so the same day written with a different precision counts as
    // different and brings in the column.
    if (!observed.empty() && observed != params->GetReportDate()) {
      state->SetHaveObservationDateTime(true);
      needsHeader();
    }
  }
}

}  // namespace halyard
