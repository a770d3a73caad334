// Prescriptions for the printed-page tests and the page parsed with libxml2 (the XHTML entity
// set served by the program's entity loader), with look-ups by id.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "XML/LibxmlSetup.h"
#include "prescribing/ebMedicationItemStates.h"
#include "prescribing/ebPrescriptionData.h"
#include "PrescriptionTestSupport.h"

namespace halyard {

// An item whose words options the test chooses.
class TWordsTestItem : public TQDMedicationItem {
 public:
  bool GetIncludeQuantityAsWords() override { return QuantityWords; }
  bool GetIncludeRepeatsAsWords() override { return RepeatsWords; }
  bool QuantityWords = false;
  bool RepeatsWords = false;
};

// The parsed page; null when the text is not well-formed XHTML.
struct TParsedRxPage {
  explicit TParsedRxPage(const std::string& text) {
    RegisterXMLClasses();
    Doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "page.xhtml", nullptr,
                        XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOERROR |
                            XML_PARSE_NOWARNING);
  }
  ~TParsedRxPage() {
    if (Doc) xmlFreeDoc(Doc);
  }
  TParsedRxPage(const TParsedRxPage&) = delete;
  TParsedRxPage& operator=(const TParsedRxPage&) = delete;

  // The first element in document order carrying the id; null when there is none.
  xmlNodePtr ById(const std::string& id) const { return Doc ? Find(xmlDocGetRootElement(Doc), id) : nullptr; }
  std::string Attribute(xmlNodePtr node, const char* name) const {
    if (!node) return {};
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
  }
  // The element's text content, every no-break space as a blank.
  static std::string Text(xmlNodePtr node) {
    if (!node) return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\xC2\xA0") == 0) {
        result += ' ';
        ++i;
      } else {
        result += text[i];
      }
    }
    return result;
  }
  std::string TextById(const std::string& id) const { return Text(ById(id)); }
  std::string ClassById(const std::string& id) const { return Attribute(ById(id), "class"); }

  xmlDocPtr Doc = nullptr;

 private:
  static xmlNodePtr Find(xmlNodePtr node, const std::string& id) {
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("id"));
      const bool match = value && id == reinterpret_cast<const char*>(value);
      xmlFree(value);
      if (match) return node;
      if (xmlNodePtr found = Find(node->children, id)) return found;
    }
    return nullptr;
  }
};

}  // namespace halyard
