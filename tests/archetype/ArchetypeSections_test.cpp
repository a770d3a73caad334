// The archetype's presentation, language with its translations and specialisation: their XML and
// JSON forms, where the archetype writes them, and what reading leaves when parts are missing.
#include "archetype/ArchetypeSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraint.h"
#include "core/StringList.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A section adds its own element to the parent it is given, or nothing at all. Going through a
// parent makes both visible: a section that writes nothing leaves the bare archetype element.
std::string SectionXML(TADLBase& section) {
  TXMLNode parent("archetype");
  section.SaveToXML(&parent);
  return parent.WriteToString();
}

// The JSON counterpart of SectionXML: a section that writes nothing leaves an empty object.
std::string SectionJSON(TADLBase& section) {
  TRef<IJSONObject> parent = MakeRef<TJSONObject>();
  section.SaveToJSON(parent);
  return TRef<IJSONValue>(parent)->GetcompactText();
}

// The sections read from their own object, not from the one that encloses it, so the text given
// here is the content without the section's member name.
TRef<IJSONObject> JSONObjectOf(const std::string& text) {
  return TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
}

TStringList LinesOf(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

// Doc keeps the last document read, and the reference that Read returns is good only while Doc
// holds that document. A second Read in the same test would replace it.
class ArchetypeSectionsTest : public ArchetypeTest {
 protected:
  // The first archetype of a document read from archetype elements.
  TArchetype& Read(const std::string& archetypes) {
    Doc = FromArchetypes(archetypes);
    return *Doc->GetArchetype(0);
  }
  void ReadXML(TADLBase& section, const std::string& element) {
    // The parsed document lives only for this call, so the tests look at the section after the XML
    // it was read from is gone.
    TXMLDoc doc;
    doc.ReadFromString(element);
    section.LoadFromXML(doc.Root());
  }

  TRef<IArchetypeCollection> Doc;
};

TEST_F(ArchetypeSectionsTest, PresentationWritesItsLinesAndOnlyAValidCumulativeRule) {
  // With no document and no archetype the sections still read and write on their own; most tests
  // here use them this way.
  TPresentation presentation(nullptr, nullptr);
  presentation.SetCSS(LinesOf({"body {}", "p {}"}));
  presentation.SetHeader(LinesOf({"Pulse"}));
  // Each line is written with its line end, the last one too. The footer was never set and still
  // gets its element, while the cumulative rule, having neither language nor source, is left out.
  EXPECT_EQ(SectionXML(presentation),
            "<archetype><presentation><css>body {}\r\np {}\r\n</css><header>Pulse\r\n</header>"
            "<footer /></presentation></archetype>");
  EXPECT_EQ(SectionJSON(presentation),
            "{\"presentation\":{\"css\":\"body {}\\r\\np "
            "{}\\r\\n\",\"header\":\"Pulse\\r\\n\",\"footer\":\"\"}}");

  // Language and source together make the rule valid, and it is then written after the footer. The
  // version was not set, yet the XML names gello_version_2_0.
  presentation.Cumulative().SetLanguage("gello");
  presentation.Cumulative().SetSourceText("true");
  EXPECT_NE(
      SectionXML(presentation)
          .find(
              "<footer /><cumulative><constraint language=\"gello\" version=\"gello_version_2_0\">"
              "true</constraint></cumulative></presentation>"),
      std::string::npos)
      << SectionXML(presentation);
  EXPECT_NE(
      SectionJSON(presentation).find("\"cumulative\":{\"constraint\":{\"language\":\"gello\""),
      std::string::npos);
}

TEST_F(ArchetypeSectionsTest, PresentationReadsPartsNestedDeeperAndEmptiesMissingOnes) {
  TPresentation presentation(nullptr, nullptr);
  // Filled beforehand to show that reading replaces: the XML below has no footer, and the old line
  // must not survive.
  presentation.SetFooter(LinesOf({"kept?"}));
  ReadXML(
      presentation,
      "<presentation><wrapper><css>\n  body {}\n  p {}  \n</css></wrapper><header> Pulse </header>"
      "<other><cumulative><constraint language=\"gello\">false</constraint></cumulative></other>"
      "</presentation>");
  // The text is trimmed as a whole and not line by line. The line break and indent before "body"
  // go, as do the spaces after the last line, but the two spaces that begin the second line stay.
  EXPECT_EQ(presentation.CSS().Count(), 2);
  EXPECT_EQ(presentation.CSS()[0], "body {}");
  EXPECT_EQ(presentation.CSS()[1], "  p {}");
  EXPECT_EQ(presentation.Header().CommaText(), "Pulse");
  EXPECT_EQ(presentation.Footer().Count(), 0);
  // Only a direct child "cumulative" carries the rule.
  EXPECT_FALSE(presentation.Cumulative().Valid());

  // Now the cumulative element is a direct child, and the rule is read. The language keeps the
  // case it was written in.
  ReadXML(presentation,
          "<presentation><cumulative><constraint language=\"GELLO\">count &gt; "
          "1</constraint></cumulative>"
          "</presentation>");
  EXPECT_EQ(presentation.Cumulative().SourceText(), "count > 1");
  EXPECT_EQ(presentation.Cumulative().Language(), "GELLO");
}

TEST_F(ArchetypeSectionsTest, PresentationThroughJSONKeepsTheRule) {
  TPresentation written(nullptr, nullptr);
  written.SetCSS(LinesOf({"a", "b"}));
  written.Cumulative().SetLanguage("Gello");
  // Two lines, so that a line break has to survive the way through JSON.
  written.Cumulative().SetSourceText("let x = 1\nx > 0");
  TRef<IJSONObject> parent = MakeRef<TJSONObject>();
  written.SaveToJSON(parent);

  TPresentation read(nullptr, nullptr);
  // Reading starts from the member's value, since SaveToJSON put the section under its name in the
  // parent.
  read.LoadFromJSON(parent->ObjectByName(kPresentationElement));
  EXPECT_EQ(read.Cumulative().Language(), "Gello");
  // Compared with what the written rule reports, not with the literal above, so the test does not
  // depend on which line end the source text uses.
  EXPECT_EQ(read.Cumulative().SourceText(), written.Cumulative().SourceText());
  EXPECT_EQ(read.CSS().CommaText(), "a,b");
  // An unset header is written as an empty string and comes back as no lines, not as one empty
  // line.
  EXPECT_EQ(read.Header().Count(), 0);
}

TEST_F(ArchetypeSectionsTest, PresentationJSONNeedsItsThreeParts) {
  for (const char* missing : {"css", "header", "footer"}) {
    SCOPED_TRACE(missing);
    // Built anew on each pass, because the next step deletes a member from it.
    TRef<IJSONObject> object = JSONObjectOf(
        "{\"cumulative\":{\"constraint\":{\"language\":\"gello\",\"source\":\"true\"}},"
        "\"css\":\"c\",\"header\":\"h\",\"footer\":\"f\"}");
    Supports<IJSONObjectWrite>(object)->Delete(missing);
    TPresentation presentation(nullptr, nullptr);
    ExpectRaises<EJSONError>([&] { presentation.LoadFromJSON(object); },
                             std::string("Object member \"") + missing + "\" not found.");
    // The rule comes first and has been read by then.
    EXPECT_TRUE(presentation.Cumulative().Valid());
  }
}

TEST_F(ArchetypeSectionsTest, TranslationKeysAndLookUp) {
  TArchetypeLanguage language(nullptr, nullptr);
  // Added before reading to show that LoadFromJSON appends: this entry stays first in the list.
  language.AddTranslation("de", "first", "");
  // Keys in the dADL form and plain keys both name the language; absent members read empty.
  language.LoadFromJSON(JSONObjectOf(
      "{\"original_language\":\"en\",\"translations\":{"
      "\"[\\\"en\\\"]\":{\"provenance\":\"bracketed\",\"quality_control\":\"checked\"},"
      "\"en\":{\"provenance\":\"plain\"},\"[\\\"\":{},\"[\\\"x\":{}}}"));
  EXPECT_EQ(language.OriginalLanguage(), "en");
  EXPECT_EQ(language.DisplayString(), "en");
  struct Case {
    const char* Language;
    const char* Provenance;
    const char* QualityControl;
  };
  // One translation from before and four from the JSON make five, in the order of the members. A
  // key that opens the bracket and quote without closing them gives an empty language, but its
  // entry is still kept.
  const std::vector<Case> expected = {{"de", "first", ""},
                                      {"en", "bracketed", "checked"},
                                      {"en", "plain", ""},
                                      {"", "", ""},
                                      {"", "", ""}};
  // An assertion that stops the test, because the loop uses the same index on the expected values.
  ASSERT_EQ(language.TranslationCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < language.TranslationCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(language.GetTranslation(i)->Language(), expected[i].Language);
    EXPECT_EQ(language.GetTranslation(i)->Provenance(), expected[i].Provenance);
    EXPECT_EQ(language.GetTranslation(i)->QualityControl(), expected[i].QualityControl);
  }
  // Two entries are named "en"; the look-up gives the first in the list. The name has to match in
  // case, and one that is not found gives a null pointer.
  EXPECT_EQ(language.GetTranslationByName("en")->Provenance(), "bracketed");
  EXPECT_EQ(language.GetTranslationByName("en")->DisplayString(), "bracketed");
  EXPECT_EQ(language.GetTranslationByName("EN"), nullptr);
  // Five entries have the indexes 0 to 4, so 5 is the first one out of range.
  ExpectRaises<EListError>([&] { language.GetTranslation(5); }, "List index out of bounds (5)");

  auto replacement = std::make_unique<TArchetypeTranslation>(nullptr, nullptr);
  replacement->SetLanguage("fr");
  // The list takes over the replacement and puts it in the place of the old entry, so "de" can no
  // longer be found.
  language.SetTranslation(0, std::move(replacement));
  EXPECT_EQ(language.GetTranslation(0)->Language(), "fr");
  EXPECT_EQ(language.GetTranslationByName("de"), nullptr);
}

TEST_F(ArchetypeSectionsTest, LanguageForms) {
  TArchetypeLanguage language(nullptr, nullptr);
  language.SetOriginalLanguage("en");
  language.AddTranslation("de", "Uni", "QC");
  // A translation's key is written in the dADL form, with brackets and quotes around the language.
  EXPECT_EQ(SectionJSON(language),
            "{\"language\":{\"original_language\":\"en\",\"translations\":{"
            "\"[\\\"de\\\"]\":{\"provenance\":\"Uni\",\"quality_control\":\"QC\"}}}}");
  // The XML form has the original language alone.
  EXPECT_EQ(SectionXML(language),
            "<archetype><language><originalLanguage>en</originalLanguage></language></archetype>");
  TArchetypeLanguage read(nullptr, nullptr);
  // The spaces around the language are trimmed in reading.
  ReadXML(read, "<language><originalLanguage> fr </originalLanguage></language>");
  EXPECT_EQ(read.OriginalLanguage(), "fr");

  TXMLNode translation("translation");
  // A translation writes its parts straight into the node it is given and adds no element of its
  // own. Its language is not among them, so the node alone does not tell which language it is.
  language.GetTranslation(0)->SaveToXML(&translation);
  EXPECT_EQ(
      translation.WriteToString(),
      "<translation><Provenance>Uni</Provenance><QualityControl>QC</QualityControl></translation>");
  TArchetypeTranslation back(nullptr, nullptr);
  back.LoadFromXML(&translation);
  EXPECT_EQ(back.Provenance(), "Uni");
  EXPECT_EQ(back.QualityControl(), "QC");

  // Two translations of one language cannot both be keys of the JSON form: the writer refuses.
  language.AddTranslation("de", "again", "");
  ExpectRaisesPrefix<EJSONError>([&] { SectionJSON(language); },
                                 "Duplicate object member name : [\"de\"]");
}

TEST_F(ArchetypeSectionsTest, SpecialisationIsWrittenOnlyWithAParent) {
  TSpecialisation specialisation(nullptr, nullptr);
  // A revision alone does not count as a specialisation, so both forms stay empty until an
  // identifier is set.
  specialisation.SetRevision("3");
  EXPECT_EQ(SectionXML(specialisation), "<archetype />");
  EXPECT_EQ(SectionJSON(specialisation), "{}");
  // The spaces stay in memory, as the display string shows, and are trimmed only in writing.
  specialisation.SetArchetypeID(" parent.v1 ");
  EXPECT_EQ(specialisation.DisplayString(), "Specialisation  parent.v1 ");
  EXPECT_EQ(SectionXML(specialisation),
            "<archetype><specialisation><identifier>parent.v1</identifier><revision>3</revision>"
            "</specialisation></archetype>");
  EXPECT_EQ(SectionJSON(specialisation),
            "{\"specialisation\":{\"identifier\":\"parent.v1\",\"revision\":\"3\"}}");

  TSpecialisation read(nullptr, nullptr);
  // Reading JSON keeps the spaces around the identifier, and the absent revision reads as empty.
  read.LoadFromJSON(JSONObjectOf("{\"identifier\":\" p.v2 \"}"));
  EXPECT_EQ(read.ArchetypeID(), " p.v2 ");
  EXPECT_EQ(read.Revision(), "");
  // Reading again into the same object replaces both values: the identifier missing from this XML
  // becomes empty. Unlike the JSON, the XML value is trimmed.
  ReadXML(read, "<specialisation><revision> 4 </revision></specialisation>");
  EXPECT_EQ(read.ArchetypeID(), "");
  EXPECT_EQ(read.Revision(), "4");
}

TEST_F(ArchetypeSectionsTest, ArchetypePlacesTheSectionsInItsForms) {
  TArchetype& archetype = Read(
      "<archetype><concept><identifier>child.v1</identifier></concept>"
      "<presentation><css>c</css><header>h</header><footer>f</footer>"
      "<cumulative><constraint language=\"gello\">true</constraint></cumulative></presentation>"
      "<specialisation><identifier>parent.v1</identifier><revision>2</revision></specialisation>"
      "</archetype>");
  ASSERT_TRUE(archetype.isSpecialisation());
  EXPECT_EQ(archetype.Specialisation().Revision(), "2");
  EXPECT_EQ(archetype.Presentation().Footer().CommaText(), "f");
  // Set in code because the XML read above has no language section; the JSON checks below depend
  // on it.
  archetype.Language().SetOriginalLanguage("en");
  archetype.Language().AddTranslation("de", "Uni", "QC");

  const std::string xml = Doc->ArchetypeAsString(0);
  // Names without the closing bracket also match an element that has attributes or is written as
  // empty.
  const std::vector<std::string> xmlOrder = {"<uses",       "<specialisation>", "<description",
                                             "<definition", "<ontology",        "<presentation>"};
  std::size_t at = 0;
  for (const std::string& section : xmlOrder) {
    // Each search starts where the previous section was found, so a section written too early is
    // missed and the test fails. This checks the order as well as the presence.
    const std::size_t found = xml.find(section, at);
    ASSERT_NE(found, std::string::npos) << section << " in " << xml;
    at = found;
  }
  // The language was set above and the section can write XML on its own, but the archetype does
  // not place it in its XML form.
  EXPECT_EQ(xml.find("<language"), std::string::npos);

  TRef<IJSONText> json = TJSONText::Create();
  Doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  TRef<IJSONObject> object = json->GetObjectAt(".archetypes[0].archetype");
  std::vector<std::string> members;
  // The names are gathered by index, so the comparison below covers the order of the members and
  // would also catch an additional one.
  for (int i = 0; i < object->GetCount(); ++i) members.push_back(object->GetNames(i));
  EXPECT_EQ(members, (std::vector<std::string>{"useage", "published", "concept", "uses",
                                               "specialisation", "language", "description",
                                               "definition", "ontology", "presentation"}));

  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromJSON(json, TArchetypeJSONFormat::json_archetype, "");
  TArchetype& read = *back->GetArchetype(0);
  EXPECT_EQ(read.Language().OriginalLanguage(), "en");
  ASSERT_EQ(read.Language().TranslationCount(), 1);
  EXPECT_EQ(read.Language().GetTranslationByName("de")->QualityControl(), "QC");
  EXPECT_EQ(read.Presentation().Cumulative().SourceText(), "true");
  // The archetype read from JSON gives exactly the first XML again, so the sections in that XML
  // came through JSON unchanged.
  EXPECT_EQ(back->ArchetypeAsString(0), xml);

  // A copy goes through the XML form: no language, read-only, otherwise the same.
  TRef<IArchetypeCollection> copies = TArchetypeCollection::Create();
  // The clone is placed in the collection passed in, which is why its XML can be read from there
  // as archetype 0.
  TArchetype* copy = archetype.Clone(*copies, -1);
  EXPECT_TRUE(copy->ReadOnly());
  EXPECT_EQ(copy->Language().OriginalLanguage(), "");
  EXPECT_EQ(copy->Language().TranslationCount(), 0);
  EXPECT_EQ(copies->ArchetypeAsString(0), xml);

  // Without a parent neither form has the section.
  archetype.Specialisation().SetArchetypeID("");
  EXPECT_EQ(Doc->ArchetypeAsString(0).find("specialisation"), std::string::npos);
  TRef<IJSONText> plain = TJSONText::Create();
  Doc->SaveToJSON(plain, TArchetypeJSONFormat::json_archetype);
  EXPECT_FALSE(plain->GetObjectAt(".archetypes[0].archetype")->GetMember("specialisation"));
}

TEST_F(ArchetypeSectionsTest, ReplacingTheLanguageSection) {
  TArchetype& archetype = Read("<archetype/>");
  auto language = std::make_unique<TArchetypeLanguage>(Doc.get(), &archetype);
  language->SetOriginalLanguage("nl");
  // The archetype takes ownership of the new section, and the local pointer is empty afterwards.
  // The section was constructed with this archetype, and that association is still there after the
  // move.
  archetype.SetLanguage(std::move(language));
  EXPECT_EQ(archetype.Language().OriginalLanguage(), "nl");
  EXPECT_EQ(archetype.Language().AssociatedArchetype(), &archetype);
}

}  // namespace
}  // namespace halyard
