// Copy routines of the data types: the content of one object moves into another through the
// interfaces alone, component by component, source first and destination second. The routines
// of the family are listed in lib/hl7/tables/copyroutines.tsv (most are generated from it);
// the list copies, clears and the routines of other shapes are declared here.
#pragma once

#include "core/ebInterface.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// True when both point to the same object, whatever interfaces they are seen through.
bool SameObject(const IInterface* a, const IInterface* b);

// Runs AssignHD into `dest` seen as an IHL7HD (an EI, say); raises EInvalidCast "Interface not
// supported" when it does not serve IHL7HD. A null `dest` does nothing.
void AssignHDToInterface(const TRef<IHL7HD>& source, const TRef<IInterface>& dest,
                         THL7Version hl7Version);

// List copies: the destination's items are deleted, then for each item of the source the
// destination's item at the same index (which a list makes when asked for the index equal to
// its count) receives a copy. A null source leaves the destination empty; a null destination or
// a list copied onto itself is left as it is. Each uses its item routine with a fixed version.
void AssignXTNList(const TRef<IHL7XTNList>& source, const TRef<IHL7XTNList>& dest);
void AssignXCNList(const TRef<IHL7XCNList>& source, const TRef<IHL7XCNList>& dest);
void AssignXPNList(const TRef<IHL7XPNList>& source, const TRef<IHL7XPNList>& dest);
void AssignCXList(const TRef<IHL7CXList>& source, const TRef<IHL7CXList>& dest);
void AssignEDList(const TRef<IHL7EDList>& source, const TRef<IHL7EDList>& dest);
void AssignXADList(const TRef<IHL7XADList>& source, const TRef<IHL7XADList>& dest);
void AssignHDList(const TRef<IHL7HDList>& source, const TRef<IHL7HDList>& dest);
void AssignEIList(const TRef<IHL7EIList>& source, const TRef<IHL7EIList>& dest);
void AssignCEList(const TRef<IHL7CEList>& source, const TRef<IHL7CEList>& dest);
void AssignCWEList(const TRef<IHL7CWEList>& source, const TRef<IHL7CWEList>& dest);
void AssignStringList(const TRef<IHL7StringList>& source, const TRef<IHL7StringList>& dest);
// The entry the segment metadata's field writes use; runs AssignStringList.
void AssignStringListField(const TRef<IHL7StringList>& source, const TRef<IHL7StringList>& dest);

// Empty one value in place; each asserts that its argument is assigned.
// ClearHD: all three components.
void ClearHD(const TRef<IHL7HD>& value);
// ClearCE: the identifiers, texts and coding-system names; the two coding-system version IDs
// and OriginalText are left.
void ClearCE(const TRef<IHL7CE>& value);
// ClearCX: ID number, identifier type, check digit and its scheme, and both HDs (ClearHD);
// the effective and expiration dates are left.
void ClearCX(const TRef<IHL7CX>& value);

// EmptyCQ: the quantity and every component of its units, so that a null timing and quantity
// leaves nothing of its own behind. A null value is left alone.
void EmptyCQ(const TRef<IHL7CQ>& value);

// True when namespace IDs, universal IDs and universal ID types are equal, compared exactly.
// Both must be assigned.
bool SameHDComponents(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b);

// The point of care, source table and patient location type that the OBR-32 to OBR-35 copy
// never carries over.
inline constexpr const char* kAUSHICPR = "AUSHICPR";

}  // namespace halyard
