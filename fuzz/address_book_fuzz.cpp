// Fuzzed staff replies into the address book: the routable records of whatever parses become
// XML that libxml2 reads back; a reply that cannot be written gives the fixed error text.
#include <libxml/parser.h>

#include <string>

#include "FuzzSupport.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/HL7Combo.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), xmlInitParser(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  THL7Combo reply;
  try {
    reply.LoadFromString(text);
  } catch (const Exception&) {
    return 0;
  }
  const std::string xml = WriteSTFToXMLGenie(reply.HL7Decoder());
  if (xml == kAddressBookErrorText) return 0;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "address_book.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) __builtin_trap();
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root || std::string(reinterpret_cast<const char*>(root->name)) != "address_book_list")
    __builtin_trap();
  xmlFreeDoc(doc);
  return 0;
}
