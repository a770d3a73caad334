// What the capability bits of a user level mean: the catalogue of named permissions, sets of
// them, the rights holder every security object is built on, and the permission captions the
// framework hands out as its security strings.
#pragma once

#include <array>
#include <cstdint>

#include "core/StringList.h"
#include "ebobj/ebUserLevel.h"

namespace halyard {

// One value per capability bit; the ordinal is the bit (security/HL7Permissions.def).
enum THL7Permission : std::uint8_t {
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) Value = Bit,
#include "security/HL7Permissions.def"
#undef HL7_PERMISSION
};

inline constexpr int kHL7PermissionCount = 41;
// The framework's security strings: the captions, then placeholders up to this count.
inline constexpr int kSecurityStringCount = 49;
inline constexpr const char* kUnsupportedRightFormat = "(Unsupported right #%d)";
inline constexpr const char* kHL7SecurityObjUnit = "HL7SecurityObj";
inline constexpr int kHL7SecurityObjPriority = 1;

// The root user's level: valid, all 64 capabilities, 41 defined.
TUserLevel RootUserLevel();

// One row of the catalogue. Description is empty for most rows.
struct THL7PermissionInfo {
  THL7Permission Permission;
  const char* Key;
  const char* Caption;
  const char* Description;
};

// The catalogue in bit order.
const std::array<THL7PermissionInfo, kHL7PermissionCount>& HL7PermissionCatalogue();

// A set of permissions: bit n of the mask stands for the permission of ordinal n.
struct THL7Permissions {
  std::uint64_t Mask = 0;
  bool operator==(const THL7Permissions&) const = default;
};

// The capability bit of a permission.
int HL7PermissionBit(THL7Permission permission);
// UserLevelHasCapability for the permission's bit (the level must be valid).
bool UserLevelHasHL7Permission(const TUserLevel& level, THL7Permission permission);
THL7Permissions IncludeHL7Permission(THL7Permissions set, THL7Permission permission);
// False for an ordinal outside 0..63.
bool HL7PermissionInSet(THL7Permissions set, int ordinal);
// Every catalogued permission the level holds; capabilities above the catalogue play no part.
THL7Permissions HL7PermissionsOfLevel(const TUserLevel& level);
// Some catalogued permission is in both sets.
bool HL7PermissionsIntersect(THL7Permissions a, THL7Permissions b);
// Every catalogued permission of `subset` is in `set`.
bool HL7PermissionsContained(THL7Permissions subset, THL7Permissions set);

// Holds a user's level and answers what the user may do. Every query requires a valid level:
// an invalid one raises EAssertionFailed.
class THL7SecurityPermissions {
 public:
  // The empty level: valid, no capabilities.
  THL7SecurityPermissions();
  virtual ~THL7SecurityPermissions();
  THL7SecurityPermissions(const THL7SecurityPermissions&) = default;
  THL7SecurityPermissions& operator=(const THL7SecurityPermissions&) = default;

  TUserLevel UserLevel() const { return FUserLevel; }
  bool HasCapability(int capabilityBit) const;

#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) bool Query() const;
#include "security/HL7Permissions.def"
#undef HL7_PERMISSION

  bool UserHasHL7Permission(THL7Permission permission) const;
  // False for the empty set.
  bool UserHasAnyHL7Permissions(THL7Permissions permissions) const;
  // True for the empty set.
  bool UserHasAllHL7Permissions(THL7Permissions permissions) const;
  // None of the 64 capabilities is set, including those above the catalogue.
  bool UserHasNoHL7Permissions() const;

 protected:
  TUserLevel FUserLevel;
};

// The captions in bit order, then "(Unsupported right #41)" ... "(Unsupported right #48)".
const TStringList& HL7SecurityStrings();

// Registers the start-up procedure (priority 1, "HL7SecurityObj") that hands HL7SecurityStrings
// to the framework; a second call does nothing. Registered after start-up, the strings are handed
// over at once.
void RegisterHL7SecurityObj();

}  // namespace halyard
