// Fuzzed text through one ADL parser: a parse ends in a whole archetype or an exception, and a
// parsed archetype writes itself as ADL (the writer always writes ADL 1.2). With `compare` the
// written text must parse again as ADL 1.2 and write the same text; without it the written text
// is only parsed again, without a crash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "archetype/adl/ADLParse.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

inline std::string WrittenADL(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

inline int FuzzADLParse(TRef<IArchetype> (*parse)(const std::string&), bool compare,
                        const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IArchetype> archetype;
  try {
    archetype = parse(text);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string first = WrittenADL(*archetype);
  if (!compare) {
    try {
      ParseADL12(first);
    } catch (const std::exception&) {
    }
    return 0;
  }
  std::string second;
  try {
    second = WrittenADL(*ParseADL12(first));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "written text does not parse: %s\n%s\n", e.what(), first.c_str());
    std::abort();
  }
  if (second != first) {
    std::fprintf(stderr, "written text changed:\n%s\n---\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace halyard::adl
