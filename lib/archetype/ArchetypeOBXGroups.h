// Archetype instances written into order messages without the archetype editor: the OBX group of
// a coded archetype in every order of a message, and the fixed order-notification group.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/ebInterface.h"
#include "hl7/util/StaticCodedValues.h"

namespace halyard {

class IHL7CE;
class THL7ComboBase;
class THL7Translator;

// The archetype a group names: its identifier (the header's pointer) and display name (the
// namespace ID of the header's application ID).
struct TArchetypeDefinition {
  std::string ArchetypeId;
  std::string Description;
};

// One item of an archetype group: its sub-ID below the group's root ("1", "2" ...), OBX-3 and
// OBX-2. An item table lists the items in ascending sub-ID order, the order they stand in.
struct TArchetypeItemDefinition {
  std::string SubID;
  std::string Code;
  std::string Text;
  std::string CodingSystem;
  std::string ValueType;
};

// A code with its text and coding system.
struct TArchetypeCode {
  std::string Code;
  std::string Text;
  std::string CodingSystem;
};

inline constexpr const char* kUnableToRetrieveAddedOBX = "Unable to retrieve added OBX";
inline constexpr const char* kArchetypeGroupHeaderValueType = "RP";
// OBX-11 of the OBX segments a consent-style group adds.
inline constexpr const char* kArchetypeGroupResultStatus = "O";

inline constexpr const char* kSendOrderNotificationArchetype = "CEN-SendOrderNotification.v1";
inline constexpr const char* kSendOrderNotificationDescription = "Send Order Notification";
// TextToHashCode of kSendOrderNotificationArchetype: the coding system of its local codes.
inline constexpr const char* kSendOrderNotificationHash = kConsentArchetypeCodingSystem;
inline constexpr const char* kSendOrderNotificationResultStatus = "F";

// The order kinds of the order-notification group's order type item.
enum TSendOrderKind : std::int32_t {
  okPathologyOrder = 0,
  okRadiologyOrder = 1,
  okMedicinalPrescriptionRecord = 2,
  okOrder = 3,
};
inline constexpr std::int32_t kSendOrderKindCount = kOrderKindCECount;

// Identifier, text and coding system of `code` into `ce`.
void AssignCodeToCE(const TArchetypeCode& code, const TRef<IHL7CE>& ce);

// Compares two dotted sub-IDs component by component, each read as an integer (0 when it is not
// one, also for a component one side lacks): the first unequal pair's difference (a's minus
// b's), else 0.
std::int32_t CompareSubIDs(const std::string& a, const std::string& b);

// Gives every order of the container's message (an OBR with the OBX segments after it) one
// complete group of `definition`: a missing group goes after the order's last OBX (directly after
// the OBR of an order without OBX), with a root one above the largest the order uses and set IDs
// continuing the order's; a group already there gets its missing items inserted in sub-ID order.
// A header whose root (OBX-4) is no whole number is no group of the order. OBX segments after a group are renumbered. Running it again changes nothing. Raises the
// assertion kUnableToRetrieveAddedOBX when an inserted OBX cannot be read back (what was
// inserted stays).
void EnsureArchetypeOBXGroup(THL7ComboBase& combo, const TArchetypeDefinition& definition,
                             std::span<const TArchetypeItemDefinition> items);

// Appends the six OBX segments of "CEN-SendOrderNotification.v1" (header OBX-1 "0", items "1.1"
// to "1.5") to the translator's message. `orderKind` is a TSendOrderKind; any other value raises
// EQDException kOrderKindOutOfRange before anything is added.
void AddSendOrderNotificationOBXs(THL7Translator& translator, std::int32_t orderKind,
                                  const std::string& telephone, const std::string& eMail,
                                  const std::string& dataAccessKey,
                                  const std::string& retrievalKey);

}  // namespace halyard
