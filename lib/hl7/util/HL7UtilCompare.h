// Comparison and matching of HL7 values: orderings for sorted lists, equality tests, look-ups of
// a value in a list, and the hashed form of coding-system names that codes may travel under.
// Each routine names its kind of text comparison: exact, ASCII case-insensitive (CompareText) or
// locale order (Utf8CompareText: case folded code point by code point).
#pragma once

#include <cstdint>
#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Orderings: <0, 0 or >0 comparing the listed components in locale order, the first unequal
// pair deciding; negated when `descending`. Both values must be assigned (assertion).

// Family name, given name, middle name, ID number.
int CompareXCN(const TRef<IHL7XCN>& a, const TRef<IHL7XCN>& b, bool descending);
// Family name, given name, middle name.
int CompareXPN(const TRef<IHL7XPN>& a, const TRef<IHL7XPN>& b, bool descending);
// Text, identifier, alternate text.
int CompareCE(const TRef<IHL7CE>& a, const TRef<IHL7CE>& b, bool descending);
int CompareCWE(const TRef<IHL7CWE>& a, const TRef<IHL7CWE>& b, bool descending);
// Address type, city, street address.
int CompareXAD(const TRef<IHL7XAD>& a, const TRef<IHL7XAD>& b, bool descending);
// 0 when SameHD; else namespace ID, universal ID, universal ID type.
int CompareHD(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b, bool descending);
// 0 when SameEI; else namespace ID, universal ID, universal ID type, entity identifier.
int CompareEI(const TRef<IHL7EI>& a, const TRef<IHL7EI>& b, bool descending);
// Telephone numbers and identifiers have no order: always 0.
int CompareXTN(const TRef<IHL7XTN>& a, const TRef<IHL7XTN>& b, bool descending);
int CompareCX(const TRef<IHL7CX>& a, const TRef<IHL7CX>& b, bool descending);

// ---------------------------------------------------------------------------------------------
// Equality (SameHD, exact, is in collections/HDValue.h)

// ASCII case-insensitive. Quick form: ID number, family and given name. Full form adds middle
// name, suffix, prefix, degree, source table, assigning authority (SameHD), name type code,
// check digit and its scheme, identifier type code, assigning facility (SameHD), name context
// (SameCE exact), validity range and name assembly order.
bool SameXCN(const TRef<IHL7XCN>& a, const TRef<IHL7XCN>& b, bool full);
// Entity identifier and the three HD components, exact.
bool SameEI(const TRef<IHL7EI>& a, const TRef<IHL7EI>& b);
// Exact: the six code and text components equal. Not exact: ce1's code or alternate code is one
// of ce2's codes (CodeMatchesCE with the hashed coding system tried); texts ignored.
bool SameCE(const TRef<IHL7CE>& ce1, const TRef<IHL7CE>& ce2, bool exact);
// Exact: identifiers and coding systems equal (two empty elements match), or a primary code of
// one equals an alternate code of the other, or the alternates match.
bool CECodesMatch(const TRef<IHL7CE>& ce1, const TRef<IHL7CE>& ce2);
// ASCII case-insensitive: `code` in `codingSystem` is the CE's code or alternate code; with
// `tryHashedSystem`, also under TextToHashCode(codingSystem).
bool CEHasCode(const TRef<IHL7CE>& ce, const std::string& code, const std::string& codingSystem,
               bool tryHashedSystem);
bool CodeMatchesCE(const std::string& code, const std::string& codingSystem,
                   const TRef<IHL7CE>& ce, bool tryHashedSystem);
// Exact: ID number, check digit, its scheme and identifier type; both HDs SameHD. The dates are
// not compared.
bool SameCX(const TRef<IHL7CX>& cx1, const TRef<IHL7CX>& cx2);
// SameCX without the ID number and check digit.
bool SameCXQualifiers(const TRef<IHL7CX>& cx1, const TRef<IHL7CX>& cx2);
// A check-digit scheme, a type code, or an assigned authority or facility (IsHDAssigned).
bool CXHasQualifiers(const TRef<IHL7CX>& cx);
// Two lists of the same count whose items are SameHD index by index.
bool SameHDList(const TRef<IHL7HDList>& list1, const TRef<IHL7HDList>& list2);

// ---------------------------------------------------------------------------------------------
// Filled values

// Family name, given name or ID number not empty.
bool IsXCNAssigned(const TRef<IHL7XCN>& xcn);
// Family or given name not empty (an XPN or an XCN).
bool HasFamilyOrGivenName(const TRef<IHL7XXN>& name);
// HL7 2.3 and later (hl7v_unknown included): any HD component filled; 2.1 and 2.2: the namespace
// ID filled. `hd` must be assigned.
bool IsHDAssigned(const TRef<IHL7HD>& hd, THL7Version version);

// ---------------------------------------------------------------------------------------------
// Look-ups in lists (searched from index 0)

// The first item CECodesMatch(ce, item) accepts, or -1.
int IndexOfCE(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list);
bool CEInList(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list);
// Some item SameCE(ce, item, not exact).
bool CEListHasSameCE(const TRef<IHL7CE>& ce, const TRef<IHL7CEList>& list);
// `code` (exact) as the identifier or alternate identifier under a SNOMED CT coding system.
bool CEHasSNOMEDCode(const TRef<IHL7CE>& ce, const std::string& code);
// The SNOMED CT "true" code 31874001 under "SCT", matched exactly (CECodesMatch).
bool IsSNOMEDTrueCE(const TRef<IHL7CE>& ce);
// Some item's ID number equals `id` (ASCII case-insensitive).
bool XCNListHasID(const std::string& id, const TRef<IHL7XCNList>& list);
// Some item SameXCN(xcn, item, quick form).
bool XCNInList(const TRef<IHL7XCN>& xcn, const TRef<IHL7XCNList>& list);
// Some item with the same ID number, assigning authority (all three components) and identifier
// type code as `cx`, each compared exactly.
bool CXInList(const TRef<IHL7CX>& cx, const TRef<IHL7CXList>& list);
// True with `index` set at the first SameHD item; false with `index` unchanged.
bool IndexOfHD(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& list, std::int32_t& index);
bool HDInList(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& list);
// The server directory's identities: its practice ID, then its old practice IDs, then its
// alternative practice IDs (the ZDL's Practice_ID, Old_Practice_IDs, Alternative_Practice_IDs).
bool HDMatchesZDL(const TRef<IHL7HD>& hd, const TRef<IHL7HD>& practiceID,
                  const TRef<IHL7HDList>& oldPracticeIDs,
                  const TRef<IHL7HDList>& alternativePracticeIDs);
// Some item with exactly `cx`'s ID number and type code whose assigning facility is SameHD with
// `cx`'s assigning authority (an external patient ID already among the internal IDs).
bool CXListHasIdentifier(const TRef<IHL7CXList>& list, const TRef<IHL7CX>& cx);

// ---------------------------------------------------------------------------------------------
// Hashed coding-system names

// "99A-" and 16 upper-case hexadecimal digits of a 64-bit shift-and-xor hash of the UTF-8 bytes
// (little-endian 8-byte words, a zero-padded tail word); "" for "".
std::string TextToHashCode(const std::string& text);

}  // namespace halyard
