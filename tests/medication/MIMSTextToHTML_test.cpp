#include "medication/MIMSTextToHTML.h"

#include <gtest/gtest.h>

#include "html/seams/UMedicationHTMLAdapterCorrish.h"

namespace halyard {
namespace {

struct MarkupCase {
  const char* text;
  const char* section;
  const char* html;
};

TEST(MIMSTextToHTML, ConvertsTheMarkup) {
  const MarkupCase cases[] = {
      {"<B>Warning<D> text", "Indications", "<b>Warning</b> text"},
      {"<BI>x<HD3>Title<T3>", "Indications",
       "<b><i>x</b></i><span class=\"mimsHD3\">Title</span>"},
      {"<B>a<B>b", "Indications", "<b>ab"},
      {"<TB>T0123<ETB>", "Composition", "<br><img src=\"mims_chem_T0123.gif\"><p>"},
      {"<TB>T0123<ETB>", "composition", "<br><img src=\"mims_chem_T0123.gif\"><p>"},
      {"<TB>T0123<ETB>", "Dosage", "<br><img src=\"mims_T0123.gif\"><p>"},
      {"x<XYZ>y", "Dosage", "x&lt;XYZ&gt;y"},
      {"a<b<c>", "Dosage", "a&lt;b&lt;c&gt;"},
      {"a<b<P>", "Dosage", "a&lt;b<p>"},
      {"dose < 5 mg", "Dosage", "dose &lt; 5 mg"},
      {"ends <open", "Dosage", "ends &lt;open"},
      {"<ETB>after", "Dosage", "after"},
      {"<b>x<d><hd2i>h<t2><i>y", "Dosage",
       "<b>x</b><span class=\"mimsHD2I\">h</span><i>y"},
      {"H<SUB>2</SUB>O 10<sup>6</SUP>", "Dosage", "H<sub>2</sub>O 10<sup>6</sup>"},
      {"& \"q\" > x", "Dosage", "& \"q\" > x"},
      {"<TB>a\"&<ETB>", "Dosage", "<br><img src=\"mims_a&quot;&amp;.gif\"><p>"},
      {"<I>i<HD4>h<T4>", "Dosage", "<i>i</i><span class=\"mimsHD4\">h</span>"},
  };
  const auto adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  for (const MarkupCase& c : cases) {
    EXPECT_EQ(MIMSTextToHTML(adapter, c.text, c.section), c.html) << c.text;
  }
}

TEST(MIMSTextToHTML, LongRunsPassThroughThePendingBuffer) {
  const auto adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  const std::string text(1500, 'a');
  EXPECT_EQ(MIMSTextToHTML(adapter, "<B>" + text + "<D>", "Dosage"), "<b>" + text + "</b>");
  // A tag longer than the buffer: its first part is text, the rest an unknown tag.
  const std::string tag(600, 'x');
  const std::string html = MIMSTextToHTML(adapter, "<" + tag + ">", "Dosage");
  EXPECT_EQ(html, std::string(512, 'x') + "&lt;" + std::string(88, 'x') + "&gt;");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST(MIMSFragmentToXHTML, MakesTheScannersHTMLWellFormed) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b><i>x</b></i>", "<b><i>x</i></b>"},
      {"a & b > c", "a &amp; b &gt; c"},
      {"<br><img src=\"mims_T1.gif\"><p>", "<br/><img src=\"mims_T1.gif\"/><p/>"},
      {"<b>open", "<b>open</b>"},
      {"", ""},
      {"\xd6" "a\x01" "b", "\xef\xbf\xbd" "ab"},
  };
  for (const auto& [html, xhtml] : cases) EXPECT_EQ(MIMSFragmentToXHTML(html), xhtml) << html;
}

}  // namespace
}  // namespace halyard
