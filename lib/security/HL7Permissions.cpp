/*
 * Turns the capability bits of a user level into named permissions and answers questions about
 * them. The rows of the .def file are expanded into the catalogue and into one query method per
 * permission, so both follow the same list. Questions about several permissions first turn the
 * level into a mask with `HL7PermissionsOfLevel` and then compare masks. The captions go to the
 * framework at start-up, or at once if it is already running.
 */
#include "security/HL7Permissions.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

constexpr std::array<THL7PermissionInfo, kHL7PermissionCount> kCatalogue = {{
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  {Value, Key, Caption, Description},
#include "security/HL7Permissions.def"
#undef HL7_PERMISSION
}};

// Lookups index the catalogue by permission, so row n must describe bit n. A missing row fails
// too: the array's unfilled tail has permission 0, which does not match its position.
constexpr bool CatalogueInBitOrder() {
  for (std::size_t position = 0; position < kCatalogue.size(); ++position)
    if (kCatalogue[position].Permission != position ||
        kCatalogue[position].Permission >= kHL7PermissionCount)
      return false;
  return true;
}
static_assert(CatalogueInBitOrder(), "each catalogue row must sit at the position of its bit");

// The catalogued permissions as a mask.
constexpr std::uint64_t kCatalogueMask = (std::uint64_t{1} << kHL7PermissionCount) - 1;

void HandStringsToFramework() { Framework()->RegisterSecurityStrings(HL7SecurityStrings()); }

}  // namespace

TUserLevel RootUserLevel() {
  TUserLevel level = EmptyUserLevel();
  // Two words of 32 ones set all 64 bits, including those from 41 up that have no catalogue row.
  level.userlevel[0] = level.userlevel[1] = 0xFFFFFFFFu;
  return level;
}

const std::array<THL7PermissionInfo, kHL7PermissionCount>& HL7PermissionCatalogue() {
  return kCatalogue;
}

int HL7PermissionBit(THL7Permission permission) {
  // Expects a catalogued permission, as the index is not checked.
  return static_cast<int>(kCatalogue[permission].Permission);
}

bool UserLevelHasHL7Permission(const TUserLevel& level, THL7Permission permission) {
  return UserLevelHasCapability(level, HL7PermissionBit(permission));
}

THL7Permissions IncludeHL7Permission(THL7Permissions set, THL7Permission permission) {
  // The one must be 64 bits wide, since ordinals reach 40 and a shift that far would overflow an
  // `int`. `set` is a copy, so the caller's set changes only if the result is assigned back.
  set.Mask |= std::uint64_t{1} << permission;
  return set;
}

bool HL7PermissionInSet(THL7Permissions set, int ordinal) {
  // A shift by a negative count or by 64 and more is undefined, so those ordinals are answered
  // first. Ordinals 41 to 63 are read from the mask as they stand.
  if (ordinal < 0 || ordinal > 63) return false;
  return (set.Mask >> ordinal) & 1u;
}

THL7Permissions HL7PermissionsOfLevel(const TUserLevel& level) {
  THL7Permissions set;
  for (const THL7PermissionInfo& row : kCatalogue)
    if (UserLevelHasHL7Permission(level, row.Permission))
      set = IncludeHL7Permission(set, row.Permission);
  return set;
}

bool HL7PermissionsIntersect(THL7Permissions a, THL7Permissions b) {
  return (a.Mask & b.Mask & kCatalogueMask) != 0;
}

bool HL7PermissionsContained(THL7Permissions subset, THL7Permissions set) {
  // What is left are the bits of `subset` that `set` lacks: with 011 and 110 that is 001, so the
  // answer is false.
  return (subset.Mask & ~set.Mask & kCatalogueMask) == 0;
}

// ---------------------------------------------------------------------------------------------
// THL7SecurityPermissions

THL7SecurityPermissions::THL7SecurityPermissions() : FUserLevel(EmptyUserLevel()) {}

THL7SecurityPermissions::~THL7SecurityPermissions() = default;

bool THL7SecurityPermissions::HasCapability(int capabilityBit) const {
  return UserLevelHasCapability(FUserLevel, capabilityBit);
}

// Each row becomes a method that tests its own bit directly, without a catalogue lookup.
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  bool THL7SecurityPermissions::Query() const { return HasCapability(Bit); }
#include "security/HL7Permissions.def"
#undef HL7_PERMISSION

bool THL7SecurityPermissions::UserHasHL7Permission(THL7Permission permission) const {
  return UserLevelHasHL7Permission(FUserLevel, permission);
}

bool THL7SecurityPermissions::UserHasAnyHL7Permissions(THL7Permissions permissions) const {
  // The level is read even when `permissions` is empty, so an invalid level raises in that case
  // too.
  return HL7PermissionsIntersect(permissions, HL7PermissionsOfLevel(FUserLevel));
}

bool THL7SecurityPermissions::UserHasAllHL7Permissions(THL7Permissions permissions) const {
  return HL7PermissionsContained(permissions, HL7PermissionsOfLevel(FUserLevel));
}

bool THL7SecurityPermissions::UserHasNoHL7Permissions() const {
  // Asks about the whole level, not the catalogue: a level with only bit 45 gives false here,
  // though `HL7PermissionsOfLevel` gives an empty set for it.
  return UserLevelHasNoCapabilities(FUserLevel);
}

// ---------------------------------------------------------------------------------------------
// Security strings

const TStringList& HL7SecurityStrings() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const TStringList strings = [] {
    TStringList list;
    for (const THL7PermissionInfo& row : kCatalogue) list.Add(row.Caption);
    // Bits 41 to 48 get placeholders, so the index of a string is its bit number throughout the 49
    // entries.
    for (int bit = kHL7PermissionCount; bit < kSecurityStringCount; ++bit)
      list.Add(Format(kUnsupportedRightFormat, {bit}));
    return list;
  }();
  return strings;
}

void RegisterHL7SecurityObj() {
  // The unit name identifies the registration, so finding it means the work is already arranged.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kHL7SecurityObjUnit) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kHL7SecurityObjPriority, kHL7SecurityObjUnit,
                                                    HandStringsToFramework, nullptr);
  } catch (const EFrameworkAlreadyRunning&) {
    // Start-up has passed and would no longer call the procedure, so it is run here instead.
    HandStringsToFramework();
  }
}

}  // namespace halyard
