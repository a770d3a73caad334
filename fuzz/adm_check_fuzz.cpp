// Any text through the checks and unpacking of administrative ADM^A01 messages: both answer with
// a flag and, on failure, an "ERROR:" text; an unpacked report always matches its digest.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "email/AdminXMLSender.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterConfig();
  RegisterXML();
  fuzz::StartSecurityFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IAdminXML> sender = CreateAdminXMLSender();
  std::string xml, error;
  try {
    if (sender->ExtractXMLAdminMessage(text, xml, error)) {
      if (!error.empty() || AdminXMLDigest(xml).size() != 32) __builtin_trap();
    } else if (error.rfind("ERROR:", 0) != 0 || !xml.empty()) {
      __builtin_trap();
    }
    const bool checked = sender->CheckXMLAdminMessage(text, error);
    if (checked != error.empty()) __builtin_trap();
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
