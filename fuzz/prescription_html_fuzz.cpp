// Fuzz target: a stored prescription read from JSON text and printed as both pages (the paper
// form and the evidence page). Reading may raise, and so may the page for the program's own
// reasons (a quantity beyond words, a token no barcode can carry); a page that is written must
// parse as XHTML with libxml2, and the patient's name must be in it only as text: the name box
// holds the name's characters, and no markup of the name reaches the page.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XML/LibxmlSetup.h"
#include "core/Exception.h"
#include "core/Utf8.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

xmlNodePtr FindRxFuzzID(xmlNodePtr node, const std::string& id) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("id"));
    const bool match = value && id == reinterpret_cast<const char*>(value);
    xmlFree(value);
    if (match) return node;
    if (xmlNodePtr found = FindRxFuzzID(node->children, id)) return found;
  }
  return nullptr;
}

// Elements the escaping itself may put into a data value: line breaks and the formatting marks.
bool IsRxTextMarkup(xmlNodePtr node) {
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(child->name);
    if (name != "br" && name != "b" && name != "u" && name != "FONT") return false;
    if (!IsRxTextMarkup(child)) return false;
  }
  return true;
}

void CheckRxPage(const std::string& page, const std::string& name, const char* nameBoxID) {
  xmlDocPtr doc = xmlReadMemory(page.data(), static_cast<int>(page.size()), "page.xhtml", nullptr,
                                XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                    XML_PARSE_NOWARNING);
  if (!doc) std::abort();
  xmlNodePtr box = FindRxFuzzID(xmlDocGetRootElement(doc), nameBoxID);
  if (!box || !IsRxTextMarkup(box)) std::abort();
  // The name's visible characters: blanks and control characters, which the escaping turns
  // into markup, blanks or nothing, are left out on both sides.
  const auto visible = [](const std::string& value) {
    std::string result;
    for (const char c : value)
      if (static_cast<unsigned char>(c) > 0x20) result += c;
    return result;
  };
  const std::string expected = visible(Utf8Sanitize(name));
  xmlChar* content = xmlNodeGetContent(box);
  const std::string text = visible(content ? reinterpret_cast<const char*>(content) : "");
  xmlFree(content);
  if (text.find(expected) == std::string::npos) std::abort();
  xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TRef<TFakeHL7Registrar> registrar = MakeRef<TFakeHL7Registrar>();
  TTestServices services;
  services.HL7Registrar = registrar;
  StartTestFramework(services);
  RegisterJSON();
  RegisterHL7();
  RegisterPrescribing();
  RegisterXMLClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IQDPrescriptionData> record;
  try {
    record = TQDPrescriptionData::FromJSON(
        TJSONText::CreateFromString(text)->GetRoot()->GetasObject());
  } catch (const Exception&) {
    return 0;
  }
  for (const auto selection :
       {TPrescriptionSelectionType::psltPaper, TPrescriptionSelectionType::psltElectronic}) {
    record->SetPrescriptionSelection(selection);
    const bool paper = selection == TPrescriptionSelectionType::psltPaper;
    std::string page;
    try {
      TPrescriptionHTMLGenerator generator(record);
      generator.ShowDebug = (size & 1) != 0;
      generator.ShowBackgroundImage = paper;
      generator.PrescriptionPaper = kPrescriptionPaperFile;
      page = generator.AsString();
    } catch (const Exception&) {
      continue;
    }
    if (paper)
      CheckRxPage(page, record->GetPatientName(), "PatientName");
    else
      CheckRxPage(page, record->GetPatientFirstName() + " " + record->GetPatientSurname(),
                  "PatientDetail");
  }
  return 0;
}
