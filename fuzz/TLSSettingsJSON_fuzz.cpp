// Fuzz target: an endpoint's TLS settings read from JSON text. A text that is taken must give
// settings whose JSON text reads back to the same settings; a refused text changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/ServerTransportTLS.h"
#include "core/Exception.h"
#include "json/RegisterJSON.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<TServerTransportTLS_JSON> settings = MakeRef<TServerTransportTLS_JSON>();
  const std::string before = settings->GetasJSONString();
  try {
    settings->SetasJSONString(text);
  } catch (const Exception&) {
    if (settings->GetasJSONString() != before) std::abort();
    return 0;
  }
  const std::string written = settings->GetasJSONString();
  TRef<TServerTransportTLS_JSON> copy = MakeRef<TServerTransportTLS_JSON>(written);
  if (copy->GetasJSONString() != written) std::abort();
  return 0;
}
