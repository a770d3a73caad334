// What the page-writing targets share: the framework they run in, and a page written out must
// read again as XML.
#pragma once

#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/RegisterConfig.h"
#include "core/Exception.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "html/RegisterHTML.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "util/ebString.h"

namespace halyard::fuzz {

// The framework with settings in memory (the value display reads its date formats there) and the
// fake registrar, the libraries registered.
inline void StartPageFuzzFramework() {
  RegisterXML();
  RegisterConfig();
  RegisterHTML();
  RegisterHL7();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
}

// Traps unless `page`, written out, reads again. The pages declare the XHTML entities; the plain
// parser knows only the five of XML.
inline void TrapUnlessPageRereads(TXMLDoc& page) {
  const std::string text = ReplaceAll(page.WriteToString(), "&nbsp;", "&#160;");
  TXMLDoc reread;
  try {
    reread.ReadFromString(text);
  } catch (const Exception&) {
    __builtin_trap();
  }
}

}  // namespace halyard::fuzz
