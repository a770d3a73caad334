// The light XML model's speed: parsing and writing generated documents of 1 MB and 10 MB in two
// shapes (an HTML page of a message, and a model file of classes and attributes), with libxml2's
// xmlReadMemory over the same text as the reference; one tag of 40,000 attributes beside the same
// attributes in tags of 16 each; and loading and visiting every row of a 100 MB CSV file, with a
// plain line split of the same text as the reference.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <map>
#include <memory>
#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/StringList.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/TcsFile.h"

namespace halyard {
namespace {

enum TShape { shHTML, shModel };

std::string HTMLLike(std::size_t size) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE "
      "html>\n<html><head><title>Result</title>"
      "<style>td { padding: 2px; }</style></head><body>\n";
  for (int row = 0; text.size() < size; ++row) {
    text +=
        "<div class=\"obx\" id=\"r" + std::to_string(row) +
        "\">\n  <table border=\"0\" width=\"100%\"><tr><td class=\"name\">Haemoglobin &amp; "
        "indices</td><td class=\"value\"><b>" +
        std::to_string(120 + row % 40) +
        "</b> g/L</td><td>(115 - 165)</td></tr></table>\n  <p style=\"margin:0\">Comment: sample "
        "slightly haemolysed; caf\xC3\xA9 &lt;note&gt; repeated <i>later</i>.<br/></p>\n</div>\n";
  }
  return text + "</body></html>\n";
}

std::string ModelLike(std::size_t size) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<model xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "name=\"vmr\" version=\"2.1\">\n";
  for (int cls = 0; text.size() < size; ++cls) {
    text +=
        "  <class name=\"Class" + std::to_string(cls) + "\" parent=\"Base\" abstract=\"false\">\n";
    for (int attribute = 0; attribute < 8; ++attribute)
      text += "    <attribute name=\"attr" + std::to_string(attribute) +
              "\" xsi:type=\"xsd:string\" min=\"0\" max=\"1\"><doc>The value of attribute " +
              std::to_string(attribute) + ".</doc></attribute>\n";
    text += "    <!-- generated -->\n  </class>\n";
  }
  return text + "</model>\n";
}

const std::string& Document(TShape shape, int megabytes) {
  static std::map<std::pair<int, int>, std::string> cache;
  std::string& text = cache[{shape, megabytes}];
  if (text.empty())
    text = shape == shHTML ? HTMLLike(std::size_t(megabytes) << 20)
                           : ModelLike(std::size_t(megabytes) << 20);
  return text;
}

void BM_XMLLite_Parse(benchmark::State& state) {
  RegisterXML();
  const std::string& text =
      Document(static_cast<TShape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    TXMLDoc doc;
    doc.ReadFromString(text);
    benchmark::DoNotOptimize(doc.Root());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_libxml2_xmlReadMemory(benchmark::State& state) {
  const std::string& text =
      Document(static_cast<TShape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) state.SkipWithError("libxml2 refused the text");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Where the time goes: the same text through the grammar kit alone, lexed and parsed with the
// kit's default Reduce, building nothing.
void BM_XMLLite_KitOnly(benchmark::State& state) {
  RegisterXML();
  const std::string& text =
      Document(static_cast<TShape>(state.range(0)), static_cast<int>(state.range(1)));
  static const auto lexTable = SSLexTable::CreateResource("XMLLITELEX");
  static const auto yaccTable = SSYaccTable::CreateResource("XMLLITEYACC");
  for (auto _ : state) {
    SSLexStringConsumer consumer(text, SSLexConsumer::Text);
    SSLex lex(&consumer, *lexTable);
    SSYacc yacc(&lex, *yaccTable);
    if (yacc.Parse()) state.SkipWithError("the kit refused the text");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_XMLLite_Write(benchmark::State& state) {
  RegisterXML();
  TXMLDoc doc;
  doc.ReadFromString(
      Document(static_cast<TShape>(state.range(0)), static_cast<int>(state.range(1))));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string written = doc.WriteToString();
    bytes += static_cast<std::int64_t>(written.size());
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(bytes);
}

void XMLArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"shape", "MB"})->Unit(benchmark::kMillisecond);
  for (int shape : {shHTML, shModel})
    for (int megabytes : {1, 10}) bench->Args({shape, megabytes});
}

BENCHMARK(BM_XMLLite_Parse)->Apply(XMLArgs);
BENCHMARK(BM_libxml2_xmlReadMemory)->Apply(XMLArgs);
BENCHMARK(BM_XMLLite_KitOnly)->Apply(XMLArgs);
BENCHMARK(BM_XMLLite_Write)->Apply(XMLArgs);

// Attributes "a0" to "a39999" in tags of `perTag` attributes each, inside one root.
std::string AttributesInTags(int perTag) {
  constexpr int kAttributes = 40000;
  std::string text = "<r>";
  for (int index = 0; index < kAttributes; ++index) {
    if (index % perTag == 0) text += "<p";
    text += " a" + std::to_string(index) + "=\"" + std::to_string(index % 97) + "\"";
    if (index % perTag == perTag - 1 || index == kAttributes - 1) text += "/>";
  }
  return text + "</r>";
}

void ParseAttributes(benchmark::State& state, const std::string& text) {
  RegisterXML();
  for (auto _ : state) {
    TXMLDoc doc;
    doc.ReadFromString(text);
    benchmark::DoNotOptimize(doc.Root());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Each attribute read is added after a look-up of its name in the tag's list so far.
void BM_XMLLite_OneTagOf40000Attributes(benchmark::State& state) {
  ParseAttributes(state, AttributesInTags(40000));
}
BENCHMARK(BM_XMLLite_OneTagOf40000Attributes)->Unit(benchmark::kMillisecond);

// Reference: the same 40,000 attributes in tags of 16, each list short enough to be scanned.
void BM_XMLLite_OneTagOf40000Attributes_ReferenceTagsOf16(benchmark::State& state) {
  ParseAttributes(state, AttributesInTags(16));
}
BENCHMARK(BM_XMLLite_OneTagOf40000Attributes_ReferenceTagsOf16)->Unit(benchmark::kMillisecond);

const std::string& CSVText() {
  static const std::string text = [] {
    std::string csv = "Code,Description,Group,Valid From,Note\r\n";
    for (int row = 0; csv.size() < (std::size_t(100) << 20); ++row)
      csv += std::to_string(100000 + row) + ",\"Full blood count, with film\",HAEM,2021-03-04," +
             (row % 10 == 0 ? "\"two\r\nlines\"" : "plain note") + "\r\n";
    return csv;
  }();
  return text;
}

void BM_TcsFile_LoadAndVisitRows(benchmark::State& state) {
  const std::string& text = CSVText();
  for (auto _ : state) {
    TcsFile csv(true, ',', '"');
    csv.LoadasString(text);
    std::size_t total = 0;
    for (csv.First(); csv.ItemIndex() < csv.Count(); csv.Next())
      for (int field = 0; field < csv.FieldCountCurrent(); ++field)
        total += csv.GetFieldValue(field).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Reference: the same text split into lines by the string list, no fields.
void BM_TStringList_SetText(benchmark::State& state) {
  const std::string& text = CSVText();
  for (auto _ : state) {
    TStringList lines;
    lines.SetText(text);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_TcsFile_LoadAndVisitRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TStringList_SetText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
