/*
 * Turns names into product kinds and kinds into titles by means of two fixed tables. The
 * executable's path or the namespace ID reported by the registrar is reduced to a bare name, and
 * ProductKindFromName looks that name up for both. No result is kept, so each question reads the
 * path or asks the registrar again. InstallProductIdentityAnswer hands the combined test to code
 * elsewhere as a callback.
 */
#include "hl7/metadata/ProductIdentity.h"

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

struct TProductNameRow {
  const char* Name;
  TProductKind Kind;
};

// Executable and configuration names, upper case, in the order they are tried.
constexpr TProductNameRow kProductNames[] = {
    {"ANY", qdApp_Any},
    {"PELLION", qdApp_PELLION},
    {"TOLVANE", qdApp_TOLVANE},
    {"HALYARD", qdApp_HALYARD},
};

struct TProductTitleRow {
  TProductKind Kind;
  const char* DisplayName;
  const char* ShortName;
};

constexpr TProductTitleRow kProductTitles[] = {
    {qdApp_PELLION, "Pellion Application Server", "Pellion"},
    {qdApp_TOLVANE, "Tolvane Messaging Server", "Tolvane"},
    {qdApp_HALYARD, "Quandrel Referral Client", "Halyard"},
};

// Null for a kind without a row, such as qdApp_Any or qdApp_Unknown; both title functions turn
// that into an empty string.
const TProductTitleRow* ProductTitles(TProductKind kind) {
  for (const TProductTitleRow& row : kProductTitles)
    if (row.Kind == kind) return &row;
  return nullptr;
}

}  // namespace

TProductKind ProductKindFromName(const std::string& name) {
  // The prefix is tested before upper-casing: "apPellion" becomes "PELLION" and gives 5, while
  // "APPELLION" keeps its prefix and gives qdApp_Unknown.
  const std::string wanted = UpperCase(name.rfind("ap", 0) == 0 ? name.substr(2) : name);
  for (const TProductNameRow& row : kProductNames)
    if (wanted == row.Name) return row.Kind;
  return qdApp_Unknown;
}

TProductKind ProductKindFromExecutablePath(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // file name.
  std::string file = path.substr(path.rfind('/') + 1);
  const std::size_t dot = file.rfind('.');
  // Only the last extension goes, and a dot in first position is kept: "tolvane.exe" becomes
  // "tolvane", ".tolvane" stays whole.
  if (dot != std::string::npos && dot > 0) file.resize(dot);
  return ProductKindFromName(UpperCase(file));
}

TProductKind ProductKindFromExecutable() { return ProductKindFromExecutablePath(ExecutablePath()); }

bool IsRunningProduct(TProductKind kind) { return ProductKindFromExecutable() == kind; }

TProductKind ConfiguredProductKind() {
  TRef<IHL7HD> application = HL7RegistrarCalls()->MyServerSendingApplication();
  return ProductKindFromName(application ? application->GetNameSpaceID() : std::string());
}

bool IsConfiguredProduct(TProductKind kind) { return ConfiguredProductKind() == kind; }

std::string ProductDisplayName(TProductKind kind) {
  const TProductTitleRow* row = ProductTitles(kind);
  return row ? row->DisplayName : "";
}

std::string ProductShortName(TProductKind kind) {
  const TProductTitleRow* row = ProductTitles(kind);
  return row ? row->ShortName : "";
}

void InstallProductIdentityAnswer() {
  SetApplicationServerProductAnswer([] {
    // Asked first, so the registrar is not called when the executable's name already settles the
    // answer.
    if (IsRunningProduct(qdApp_PELLION)) return true;
    try {
      return IsConfiguredProduct(qdApp_PELLION);
    } catch (const Exception&) {
      return false;
    }
  });
}

}  // namespace halyard
