// Fixed coded values that OBX segments are written and recognised with: the telephone number and
// e-mail address an electronic prescription token is sent to, the keys and the order type of an
// order-hub consent, and the four kinds of order.
#pragma once

#include <array>
#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;

// A constant coded value: identifier, display text and name of coding system.
struct TStaticCodedValue {
  const char* Code;
  const char* Text;
  const char* CodingSystem;
};

// The coding system of the consent archetype's local codes (the hash of
// "CEN-SendOrderNotification.v1").
inline constexpr const char* kConsentArchetypeCodingSystem = "99A-2C1CFB9208470058";

inline constexpr TStaticCodedValue kTelephoneNumberCE = {"428481002", "Telephone Number", "SCT"};
inline constexpr TStaticCodedValue kEmailAddressCE = {"424966008", "Email Address", "SCT"};
inline constexpr TStaticCodedValue kDataAccessKeyCE = {"at0004", "Data Access Key",
                                                       kConsentArchetypeCodingSystem};
inline constexpr TStaticCodedValue kRetrievalKeyCE = {"at0005", "Retrieval Key",
                                                      kConsentArchetypeCodingSystem};
inline constexpr TStaticCodedValue kOrderTypeCE = {"at0006", "Order Type",
                                                   kConsentArchetypeCodingSystem};
inline constexpr TStaticCodedValue kPathologyOrderCE = {"721966001", "Pathology Order", "SCT"};
inline constexpr TStaticCodedValue kRadiologyOrderCE = {"721964003", "Radiology Order", "SCT"};
inline constexpr TStaticCodedValue kMedicinalPrescriptionRecordCE = {
    "761938008", "Medicinal Prescription Record", "SCT"};
inline constexpr TStaticCodedValue kOrderCE = {"721963009", "Order", "SCT"};

// The nine values in their table order; the four order kinds start at kFirstOrderKindCE.
inline constexpr std::array<TStaticCodedValue, 9> kStaticCodedValues = {
    kTelephoneNumberCE, kEmailAddressCE,   kDataAccessKeyCE,
    kRetrievalKeyCE,    kOrderTypeCE,      kPathologyOrderCE,
    kRadiologyOrderCE,  kMedicinalPrescriptionRecordCE, kOrderCE};
inline constexpr std::int32_t kFirstOrderKindCE = 5;
inline constexpr std::int32_t kOrderKindCECount = 4;

// The order kind's value: index 0 pathology, 1 radiology, 2 medicinal prescription record,
// 3 order. Raises EQDException "Order kind %d is not one of 0 to 3" for any other index.
const TStaticCodedValue& OrderKindCE(std::int32_t orderKind);

// Sets the element's identifier, text and name of coding system, in that order; the other
// components stay as they are.
void AssignStaticCE(const TStaticCodedValue& Value, const TRef<IHL7CE>& CE);

// The element's identifier, text and name of coding system each equal the value's, compared
// ignoring the case of ASCII letters (in that order, stopping at the first difference). False
// for a null element.
bool SameStaticCE(const TStaticCodedValue& Value, const TRef<IHL7CE>& CE);

}  // namespace halyard
