// Building an HTML page of 10,000 elements with attributes and text through the lightweight DOM
// and taking its text, beside the same page built on the light XML model directly (the
// reference: what the DOM's wrappers and ownership checks cost on top of it).
#include <benchmark/benchmark.h>

#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"

namespace halyard {
namespace {

constexpr int kRows = 2500;  // four elements per row: 10,000 elements

void BM_DOMBuildPage(benchmark::State& state) {
  RegisterXML();
  for (auto _ : state) {
    TRef<IebDOM> dom = NewDOM();
    TRef<IebDocument> doc = dom->GetDocument();
    TRef<IebElement> html = doc->GetDOMImplementation()->createDocument("", "html", nullptr)
                                ->GetdocumentElement();
    TRef<IebElement> table = doc->createElement("table");
    table->setAttribute("class", "results");
    for (int row = 0; row < kRows; ++row) {
      TRef<IebElement> tr = doc->createElement("tr");
      tr->setAttribute("id", "r" + std::to_string(row));
      for (int cell = 0; cell < 2; ++cell) {
        TRef<IebElement> td = doc->createElement("td");
        td->setAttribute("class", cell == 0 ? "name" : "value");
        TRef<IebText> text = doc->createTextNode("");
        text->Setdata("Cell <" + std::to_string(row) + "> & " + std::to_string(cell));
        td->appendChild(text);
        tr->appendChild(td);
      }
      TRef<IebElement> br = doc->createElement("br");
      tr->appendChild(br);
      table->appendChild(tr);
    }
    html->appendChild(table);
    std::string page = dom->GetasString();
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_DOMBuildPage)->Unit(benchmark::kMillisecond);

void BM_LightModelBuildPage(benchmark::State& state) {
  RegisterXML();
  for (auto _ : state) {
    TXMLDoc doc("html");
    TXMLNode* table = doc.Root()->NodeNew("table");
    table->AttributeAdd(std::string_view("class"), std::string_view("results"));
    for (int row = 0; row < kRows; ++row) {
      TXMLNode* tr = table->NodeNew("tr");
      tr->AttributeAdd(std::string_view("id"), std::string_view("r" + std::to_string(row)));
      for (int cell = 0; cell < 2; ++cell) {
        TXMLNode* td = tr->NodeNew("td");
        td->AttributeAdd(std::string_view("class"), std::string_view(cell == 0 ? "name" : "value"));
        td->AddTextNode(XMLEscape("Cell <" + std::to_string(row) + "> & " + std::to_string(cell)));
      }
      tr->NodeNew("br");
    }
    std::string page = doc.WriteToString();
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_LightModelBuildPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
