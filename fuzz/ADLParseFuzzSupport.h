// Fuzzed text through one ADL parser: a parse ends in a whole archetype or an exception, and a
// parsed archetype writes itself as ADL. The written form is parsed again without a crash; it is
// not compared, since the writer does not yet give back every form in readable form.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "archetype/adl/ADLParse.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

inline int FuzzADLParse(TRef<IArchetype> (*parse)(const std::string&), const std::uint8_t* data,
                        std::size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IArchetype> archetype;
  try {
    archetype = parse(text);
  } catch (const std::exception&) {
    return 0;
  }
  TStringBuffer sb(4096, 4096);
  archetype->asADL(&sb);
  try {
    parse(sb.Data());
  } catch (const std::exception&) {
  }
  return 0;
}

}  // namespace halyard::adl
