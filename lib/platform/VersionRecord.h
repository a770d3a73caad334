// The version record that the build places in an ELF section of every program linking the
// platform library: the version information text and the build description.
#pragma once

#include <string_view>

namespace halyard {

// The name of the ELF section that holds the record.
inline constexpr char kVersionSectionName[] = ".halyard_version";

// The record holds two texts, each ended by a NUL byte: the version information as ini text
// (section "VersionInfo" with "FILEVERSION", "PRODUCTVERSION", "Major", "Minor", "Release",
// "Build" and "BuildProfile"; UTF-8 after a byte-order mark) and the free build description
// (UTF-8).
//
// The running program's own record, as the build wrote it. Defined in the source generated from
// VersionRecord.cpp.in.
std::string_view RunningVersionRecord();

}  // namespace halyard
