// Comparison and matching of HL7 values.
#include "hl7/util/HL7UtilCompare.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/types/HL7Contrns.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

// Locale order of pairs of texts: the first unequal pair decides.
int CompareInOrder(std::initializer_list<std::pair<std::string, std::string>> pairs,
                   bool descending) {
  int result = 0;
  for (const auto& [first, second] : pairs) {
    result = Utf8CompareText(first, second);
    if (result != 0) break;
  }
  return descending ? -result : result;
}

void AssertBoth(bool a, bool b) {
  HALYARD_ASSERT(a && b, "Assertion failure");
}

bool SameTexts(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  for (const auto& [first, second] : pairs)
    if (!SameText(first, second)) return false;
  return true;
}

TRef<IHL7HD> HDOrEmpty(const TRef<IHL7HD>& hd) {
  return hd ? hd : NullHD();
}

bool SameHDOrEmpty(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b) {
  return SameHD(HDOrEmpty(a), HDOrEmpty(b));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Orderings

int CompareXCN(const TRef<IHL7XCN>& a, const TRef<IHL7XCN>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  return CompareInOrder({{a->GetFamilyName(), b->GetFamilyName()},
                         {a->GetGivenName(), b->GetGivenName()},
                         {a->GetMiddleName(), b->GetMiddleName()},
                         {a->GetIDNumber(), b->GetIDNumber()}},
                        descending);
}

int CompareXPN(const TRef<IHL7XPN>& a, const TRef<IHL7XPN>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  return CompareInOrder({{a->GetFamilyName(), b->GetFamilyName()},
                         {a->GetGivenName(), b->GetGivenName()},
                         {a->GetMiddleName(), b->GetMiddleName()}},
                        descending);
}

int CompareCE(const TRef<IHL7CE>& a, const TRef<IHL7CE>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  return CompareInOrder({{a->GetText(), b->GetText()},
                         {a->GetIdentifier(), b->GetIdentifier()},
                         {a->GetAlternateText(), b->GetAlternateText()}},
                        descending);
}

int CompareCWE(const TRef<IHL7CWE>& a, const TRef<IHL7CWE>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  return CompareCE(TRef<IHL7CE>(a), TRef<IHL7CE>(b), descending);
}

int CompareXAD(const TRef<IHL7XAD>& a, const TRef<IHL7XAD>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  return CompareInOrder({{a->GetAddressType(), b->GetAddressType()},
                         {a->GetCity(), b->GetCity()},
                         {a->GetStreetAddress(), b->GetStreetAddress()}},
                        descending);
}

int CompareHD(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  if (SameHD(a, b)) return 0;
  return CompareInOrder({{a->GetNameSpaceID(), b->GetNameSpaceID()},
                         {a->GetUniversalID(), b->GetUniversalID()},
                         {a->GetUniversalIDType(), b->GetUniversalIDType()}},
                        descending);
}

int CompareEI(const TRef<IHL7EI>& a, const TRef<IHL7EI>& b, bool descending) {
  AssertBoth(a != nullptr, b != nullptr);
  if (SameEI(a, b)) return 0;
  return CompareInOrder({{a->GetNameSpaceID(), b->GetNameSpaceID()},
                         {a->GetUniversalID(), b->GetUniversalID()},
                         {a->GetUniversalIDType(), b->GetUniversalIDType()},
                         {a->GetEntityIdentifier(), b->GetEntityIdentifier()}},
                        descending);
}

int CompareXTN(const TRef<IHL7XTN>& a, const TRef<IHL7XTN>& b, bool) {
  AssertBoth(a != nullptr, b != nullptr);
  return 0;
}

int CompareCX(const TRef<IHL7CX>& a, const TRef<IHL7CX>& b, bool) {
  AssertBoth(a != nullptr, b != nullptr);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Equality

bool SameXCN(const TRef<IHL7XCN>& a, const TRef<IHL7XCN>& b, bool full) {
  if (!SameTexts({{a->GetIDNumber(), b->GetIDNumber()},
                  {a->GetFamilyName(), b->GetFamilyName()},
                  {a->GetGivenName(), b->GetGivenName()}}))
    return false;
  if (!full) return true;
  if (!SameTexts({{a->GetMiddleName(), b->GetMiddleName()},
                  {a->GetSuffix(), b->GetSuffix()},
                  {a->GetPrefix(), b->GetPrefix()},
                  {a->GetDegree(), b->GetDegree()},
                  {a->GetSourceTable(), b->GetSourceTable()}}))
    return false;
  if (!SameHDOrEmpty(a->GetAssigningAuthority(), b->GetAssigningAuthority())) return false;
  if (!SameTexts({{a->GetNameTypeCode(), b->GetNameTypeCode()},
                  {a->GetIdentifierCheckDigit(), b->GetIdentifierCheckDigit()},
                  {a->GetCheckDigitSchemeCode(), b->GetCheckDigitSchemeCode()},
                  {a->GetIdentifierTypeCode(), b->GetIdentifierTypeCode()}}))
    return false;
  if (!SameHDOrEmpty(a->GetAssigningFacility(), b->GetAssigningFacility())) return false;
  TRef<IHL7CE> contextA = a->GetNameContext();
  TRef<IHL7CE> contextB = b->GetNameContext();
  if (!SameCE(contextA ? contextA : NullCE(), contextB ? contextB : NullCE(), true)) return false;
  TRef<IHL7DR> rangeA = a->GetNameValidityRange() ? a->GetNameValidityRange() : NullDR();
  TRef<IHL7DR> rangeB = b->GetNameValidityRange() ? b->GetNameValidityRange() : NullDR();
  return SameTexts({{rangeA->GetRangeStartDate(), rangeB->GetRangeStartDate()},
                    {rangeA->GetRangeEndDate(), rangeB->GetRangeEndDate()},
                    {a->GetNameAssemblyOrder(), b->GetNameAssemblyOrder()}});
}

bool SameEI(const TRef<IHL7EI>& a, const TRef<IHL7EI>& b) {
  return a->GetEntityIdentifier() == b->GetEntityIdentifier() &&
         a->GetNameSpaceID() == b->GetNameSpaceID() &&
         a->GetUniversalID() == b->GetUniversalID() &&
         a->GetUniversalIDType() == b->GetUniversalIDType();
}

// Each component is read once, a coding system only after its code matched, and the hashed
// form of the coding system made only when the plain one did not match.
bool CEHasCode(const TRef<IHL7CE>& ce, const std::string& code, const std::string& codingSystem,
               bool tryHashedSystem) {
  const auto systemMatches = [&](const std::string& system) {
    return SameText(system, codingSystem) ||
           (tryHashedSystem && SameText(system, TextToHashCode(codingSystem)));
  };
  return (SameText(ce->GetIdentifier(), code) && systemMatches(ce->GetNameOfCodingSystem())) ||
         (SameText(ce->GetAlternateIdentifier(), code) &&
          systemMatches(ce->GetNameOfAlternateCodingSystem()));
}

bool CodeMatchesCE(const std::string& code, const std::string& codingSystem,
                   const TRef<IHL7CE>& ce, bool tryHashedSystem) {
  return CEHasCode(ce, code, codingSystem, tryHashedSystem);
}

bool SameCE(const TRef<IHL7CE>& ce1, const TRef<IHL7CE>& ce2, bool exact) {
  if (exact)
    return ce1->GetIdentifier() == ce2->GetIdentifier() && ce1->GetText() == ce2->GetText() &&
           ce1->GetNameOfCodingSystem() == ce2->GetNameOfCodingSystem() &&
           ce1->GetAlternateIdentifier() == ce2->GetAlternateIdentifier() &&
           ce1->GetAlternateText() == ce2->GetAlternateText() &&
           ce1->GetNameOfAlternateCodingSystem() == ce2->GetNameOfAlternateCodingSystem();
  if (!ce1->GetIdentifier().empty() &&
      CodeMatchesCE(ce1->GetIdentifier(), ce1->GetNameOfCodingSystem(), ce2, true))
    return true;
  // The alternate code is tried when there is no primary code or it did not match.
  return !ce1->GetAlternateIdentifier().empty() &&
         CodeMatchesCE(ce1->GetAlternateIdentifier(), ce1->GetNameOfAlternateCodingSystem(), ce2,
                       true);
}

bool CECodesMatch(const TRef<IHL7CE>& ce1, const TRef<IHL7CE>& ce2) {
  const std::string id1 = ce1->GetIdentifier(), system1 = ce1->GetNameOfCodingSystem();
  const std::string id2 = ce2->GetIdentifier(), system2 = ce2->GetNameOfCodingSystem();
  if (id1 == id2 && system1 == system2) return true;
  const std::string altId2 = ce2->GetAlternateIdentifier();
  const std::string altSystem2 = ce2->GetNameOfAlternateCodingSystem();
  if (!altId2.empty()) return id1 == altId2 && system1 == altSystem2;
  const std::string altId1 = ce1->GetAlternateIdentifier();
  if (altId1.empty()) return false;
  const std::string altSystem1 = ce1->GetNameOfAlternateCodingSystem();
  return (altId1 == id2 && altSystem1 == system2) ||
         (altId1 == altId2 && altSystem1 == altSystem2);
}

bool SameCX(const TRef<IHL7CX>& cx1, const TRef<IHL7CX>& cx2) {
  return cx1->GetIDNumber() == cx2->GetIDNumber() &&
         cx1->GetCheckDigit() == cx2->GetCheckDigit() && SameCXQualifiers(cx1, cx2);
}

bool SameCXQualifiers(const TRef<IHL7CX>& cx1, const TRef<IHL7CX>& cx2) {
  return cx1->GetCheckDigitSchemeCode() == cx2->GetCheckDigitSchemeCode() &&
         cx1->GetIdentifierTypeCode() == cx2->GetIdentifierTypeCode() &&
         SameHDOrEmpty(cx1->GetAssigningAuthority(), cx2->GetAssigningAuthority()) &&
         SameHDOrEmpty(cx1->GetAssigningFacility(), cx2->GetAssigningFacility());
}

bool CXHasQualifiers(const TRef<IHL7CX>& cx) {
  return !cx->GetCheckDigitSchemeCode().empty() || !cx->GetIdentifierTypeCode().empty() ||
         IsHDAssigned(HDOrEmpty(cx->GetAssigningAuthority()), THL7Version::hl7v_unknown) ||
         IsHDAssigned(HDOrEmpty(cx->GetAssigningFacility()), THL7Version::hl7v_unknown);
}

bool SameHDList(const TRef<IHL7HDList>& list1, const TRef<IHL7HDList>& list2) {
  const std::int32_t count = list1->GetCount();
  if (count != list2->GetCount()) return false;
  for (std::int32_t index = 0; index < count; ++index)
    if (!SameHD(list1->GetItem(index), list2->GetItem(index))) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Filled values

bool IsXCNAssigned(const TRef<IHL7XCN>& xcn) {
  return !xcn->GetFamilyName().empty() || !xcn->GetGivenName().empty() ||
         !xcn->GetIDNumber().empty();
}

bool HasFamilyOrGivenName(const TRef<IHL7XXN>& name) {
  return !name->GetFamilyName().empty() || !name->GetGivenName().empty();
}

bool IsHDAssigned(const TRef<IHL7HD>& hd, THL7Version version) {
  HALYARD_ASSERT(hd, "Assertion failure");
  if (version < THL7Version::hl7v2_3) return !hd->GetNameSpaceID().empty();
  return !hd->GetNameSpaceID().empty() || !hd->GetUniversalID().empty() ||
         !hd->GetUniversalIDType().empty();
}

// ---------------------------------------------------------------------------------------------
// Look-ups

int IndexOfCE(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list) {
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (CECodesMatch(ce, list->GetItem(index))) return index;
  return -1;
}

bool CEInList(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list) {
  return IndexOfCE(ce, list) >= 0;
}

bool CEListHasSameCE(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list) {
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (SameCE(ce, list->GetItem(index), false)) return true;
  return false;
}

bool CEHasSNOMEDCode(const TRef<IHL7CE>& ce, const std::string& code) {
  return (ce->GetIdentifier() == code && IsSnomedCodingSystem(ce->GetNameOfCodingSystem())) ||
         (ce->GetAlternateIdentifier() == code &&
          IsSnomedCodingSystem(ce->GetNameOfAlternateCodingSystem()));
}

bool IsSNOMEDTrueCE(const TRef<IHL7CE>& ce) {
  TRef<IHL7CE> snomedTrue = MakeRef<TDefaultCE>("31874001", "", "SCT", "", "", "");
  return CECodesMatch(snomedTrue, ce);
}

bool XCNListHasID(const std::string& id, const TRef<IHL7XCNList>& list) {
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (SameText(list->GetItem(index)->GetIDNumber(), id)) return true;
  return false;
}

bool XCNInList(const TRef<IHL7XCN>& xcn, const TRef<IHL7XCNList>& list) {
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (SameXCN(xcn, list->GetItem(index), false)) return true;
  return false;
}

bool CXInList(const TRef<IHL7CX>& cx, const TRef<IHL7CXList>& list) {
  const std::string id = cx->GetIDNumber();
  const std::string type = cx->GetIdentifierTypeCode();
  const TRef<IHL7HD> authority = cx->GetAssigningAuthority();
  const std::string nameSpaceID = authority ? authority->GetNameSpaceID() : std::string();
  const std::string universalID = authority ? authority->GetUniversalID() : std::string();
  const std::string universalIDType = authority ? authority->GetUniversalIDType() : std::string();
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7CX> item = list->GetItem(index);
    if (!item || item->GetIDNumber() != id || item->GetIdentifierTypeCode() != type) continue;
    const TRef<IHL7HD> other = item->GetAssigningAuthority();
    if ((other ? other->GetNameSpaceID() : std::string()) == nameSpaceID &&
        (other ? other->GetUniversalID() : std::string()) == universalID &&
        (other ? other->GetUniversalIDType() : std::string()) == universalIDType)
      return true;
  }
  return false;
}

bool IndexOfHD(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& list, std::int32_t& index) {
  const std::int32_t count = list->GetCount();
  for (std::int32_t item = 0; item < count; ++item) {
    if (SameHD(hd, list->GetItem(item))) {
      index = item;
      return true;
    }
  }
  return false;
}

bool HDInList(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& list) {
  std::int32_t index = 0;
  return IndexOfHD(hd, list, index);
}

bool HDMatchesZDL(const TRef<IHL7HD>& hd, const TRef<IHL7HD>& practiceID,
                  const TRef<IHL7HDList>& oldPracticeIDs,
                  const TRef<IHL7HDList>& alternativePracticeIDs) {
  return SameHD(hd, practiceID) || (oldPracticeIDs && HDInList(hd, oldPracticeIDs)) ||
         (alternativePracticeIDs && HDInList(hd, alternativePracticeIDs));
}

bool CXListHasIdentifier(const TRef<IHL7CXList>& list, const TRef<IHL7CX>& cx) {
  const std::string idNumber = cx->GetIDNumber();
  const std::string typeCode = cx->GetIdentifierTypeCode();
  const TRef<IHL7HD> authority = cx->GetAssigningAuthority();
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> item = list->GetItem(index);
    // The item's facility against the identifier's authority, on purpose.
    if (item->GetIDNumber() == idNumber && item->GetIdentifierTypeCode() == typeCode &&
        SameHDOrEmpty(item->GetAssigningFacility(), authority))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Hashed coding-system names

std::string TextToHashCode(const std::string& text) {
  if (text.empty()) return {};
  const std::size_t size = text.size();
  std::uint64_t hash = size;
  auto mix = [&hash](const unsigned char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t index = 0; index < count; ++index)
      word |= std::uint64_t{bytes[index]} << (8 * index);
    hash = (hash << 1) ^ word;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t offset = 0;
  for (; offset + 8 <= size; offset += 8) mix(bytes + offset, 8);
  if (offset < size) mix(bytes + offset, size - offset);
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(hash));
  return std::string("99A-") + digits;
}

}  // namespace halyard
