// What the page-writing targets share: the framework they run in (`StartPageTestFramework`), and
// a page written out must read again as XML.
#pragma once

#include <string>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "html/PageTestFramework.h"
#include "util/ebString.h"

namespace halyard::fuzz {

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
