// Which of the maker's products the running program is, by its executable's file name, and which
// one the configured server names itself as. The code base is built into several products; code
// that behaves a little differently per product asks here.
#pragma once

#include <string>

namespace halyard {

// A product kind: the ordinal of the maker's product enumeration (0 to 19).
using TProductKind = int;
inline constexpr TProductKind qdApp_Any = 0;
// The application server.
inline constexpr TProductKind qdApp_PELLION = 5;
// The messaging server.
inline constexpr TProductKind qdApp_TOLVANE = 6;
// This program.
inline constexpr TProductKind qdApp_HALYARD = 11;
// A name that matches no product.
inline constexpr TProductKind qdApp_Unknown = 12;

// The kind a product name stands for: a leading lower-case "ap" is dropped (case-sensitively),
// the rest upper-cased and looked up in the product-name table; no match gives qdApp_Unknown.
TProductKind ProductKindFromName(const std::string& name);
// The kind of an executable path: its file name without folder and extension, upper-cased.
TProductKind ProductKindFromExecutablePath(const std::string& path);
// The kind of the running executable.
TProductKind ProductKindFromExecutable();
bool IsRunningProduct(TProductKind kind);
// The kind of the namespace ID of the registrar's MyServerSendingApplication: the application the
// configured server names itself as. Raises as the registrar does.
TProductKind ConfiguredProductKind();
bool IsConfiguredProduct(TProductKind kind);
// The product's display and short names; empty for kinds without entries.
std::string ProductDisplayName(TProductKind kind);
std::string ProductShortName(TProductKind kind);

// Installs the answer of IsApplicationServerProduct: the running executable is the application
// server, or, failing that, the configured server names itself as one (a registrar that cannot
// tell counts as no).
void InstallProductIdentityAnswer();

}  // namespace halyard
