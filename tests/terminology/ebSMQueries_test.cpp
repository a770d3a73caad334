/*
 * Tests how concept and attribute queries are written to an HL7 QRD segment, read back from one,
 * and reduced to the hash that identifies them. A query's criteria are joined into a raw text, and
 * the MD5 of that text is its hash. Not all criteria enter the text, so the tests set out which
 * ones do and which ones two queries may differ in while sharing a hash. Further tests read
 * segments with other flag spellings, and settle which queries can be searched locally.
 */
#include "terminology/ebSMQueries.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// Without text this gives a blank segment to write to; with text it parses the segment as it would
// be received.
TRef<IQRD> NewQRD(const std::string& text = "") {
  if (text.empty()) return Supports<IQRD>(THL7ComboBase::SegmentHolder("QRD"));
  return Supports<IQRD>(THL7ComboBase::SegmentFromString("QRD", text));
}

std::string QRDText(const TRef<IQRD>& qrd) {
  return THL7ComboBase::SegmentString("QRD", qrd);
}

// Writes to a new segment each time, so that no field from an earlier write can show up in the
// text.
std::string Written(ISMQuery& query) {
  TRef<IQRD> qrd = NewQRD();
  query.WriteToQRD(qrd);
  return QRDText(qrd);
}

std::string Written(ISMAttributeQuery& query) {
  TRef<IQRD> qrd = NewQRD();
  query.WriteToQRD(qrd);
  return QRDText(qrd);
}

class SMQueriesTest : public ::testing::Test {
 protected:
  // The segment types are registered before any test builds a QRD.
  void SetUp() override { RegisterHL7(); }
};

}  // namespace

TEST_F(SMQueriesTest, NewQueryDefaultsAndTheirQRD) {
  TsmQuery query;
  EXPECT_EQ(query.GetMaxMatches(), 500);
  EXPECT_TRUE(query.GetWantPrimitive());
  EXPECT_FALSE(query.GetIncludeOutDatedConcepts());
  EXPECT_FALSE(query.GetRetrieveMinimalSet());
  EXPECT_EQ(query.QueryID(), "CONCEPT_SEARCH");
  // By default the maximum is 500, the top-level concept before ^ROOT is empty, and the last field
  // is T. A minimal set would make that field R.
  EXPECT_EQ(Written(query),
            "QRD||||CONCEPT_SEARCH|||500|||^ROOT|WANT_PRIMITIVE=True~WANT_OUTDATED=False|T");
  // The hash text spells one switch as a word and the others as -1 for true and 0 for false; here
  // the -1 is WantPrimitive. The empty parts keep their colons, so a value cannot slide into the
  // neighbouring part.
  EXPECT_EQ(query.Rawhash(), "::::FALSE:-1:0:CONCEPT_SEARCH");
  EXPECT_EQ(query.HashValue(), MD5HexOfString("::::FALSE:-1:0:CONCEPT_SEARCH"));
}

TEST_F(SMQueriesTest, QRDOfAFullQuery) {
  TsmQuery query;
  query.SetSearchString("Heart ATTACK");
  query.SetParentTopLevelConcept("404684003");
  query.AddChildof("22298006", false);
  query.AddChildof("71388002", true);
  query.AddParentof("138875005", false);
  query.AddQualifierCriteria(true, "363698007", "80891009");
  query.AddQualifierCriteria(false, "116676008", "55641003");
  query.SetMaxMatches(25);
  query.SetRetrieveMinimalSet(true);
  query.SetIncludeOutDatedConcepts(true);
  // The concept field starts with the top-level concept marked ROOT, followed by the children and
  // parents with their negate flags. Qualifiers come after the two named flags and end in 0 when
  // wanted and in 1 when not, so 363698007 gets :0 and 116676008 gets :1.
  EXPECT_EQ(Written(query),
            "QRD||||CONCEPT_SEARCH|||25||heart attack|404684003^ROOT~22298006^FALSE^CHILDOF~"
            "71388002^TRUE^CHILDOF~138875005^FALSE^PARENTOF|WANT_PRIMITIVE=True~"
            "WANT_OUTDATED=True~363698007=80891009:0~116676008=55641003:1|R");
  // The search text keeps its case in the hash, the qualifiers lose their flags.
  EXPECT_EQ(query.Rawhash(),
            "Heart ATTACK:22298006-False71388002-True:404684003:363698007=80891009,"
            "116676008=55641003:TRUE:-1:-1:CONCEPT_SEARCH");
  EXPECT_TRUE(query.HaveNonStringSearchParameters());
  // The parent and the qualifiers each rule out a local search.
  EXPECT_FALSE(query.SQLiteAble());

  TRef<IsmRelationOf> child = query.GetChildOf(1);
  EXPECT_EQ(child->GetConceptID(), "71388002");
  EXPECT_TRUE(child->GetNegate());
  // GetChildOf hands out a copy: clearing the flag on it leaves the query as it was, as the next
  // line shows.
  child->SetNegate(false);
  EXPECT_TRUE(query.GetChildOf(1)->GetNegate());
  TRef<ISMQualifier> qualifier = query.GetQualifier(1);
  EXPECT_EQ(qualifier->GetRelationShip(), "116676008");
  EXPECT_EQ(qualifier->GetRelationshipTo(), "55641003");
  EXPECT_FALSE(qualifier->GetWanted());
  EXPECT_TRUE(query.GetQualifier(0)->GetWanted());
  EXPECT_EQ(query.GetParentOf(0)->HashString(), "138875005-False");
  // Two children were added, so 2 is the first index out of range. An index outside the list
  // raises and does not return null.
  EXPECT_THROW(query.GetChildOf(2), EListError);
  EXPECT_THROW(query.GetParentOf(-1), EListError);
  EXPECT_THROW(query.GetQualifier(2), EListError);
}

TEST_F(SMQueriesTest, DescriptionTypesWriteTheShortForm) {
  TsmQuery query;
  query.SetSearchString("Asthma");
  query.SetParentTopLevelConcept("404684003");
  query.AddChildof("22298006", false);
  query.DescriptionTypes().Add("1");
  query.DescriptionTypes().Add("2");
  // With description types set, the segment leaves out the maximum, the top-level concept, the
  // children and the flags, and the types fill the last field.
  EXPECT_EQ(Written(query), "QRD||||CONCEPT_SEARCH|||||asthma||1~2");
  // The hash still contains the child and the top-level concept that the segment omits, so queries
  // differing only in those keep different hashes. The types take the place of the qualifiers.
  EXPECT_EQ(query.Rawhash(), "Asthma:22298006-False:404684003:1,2:FALSE:-1:0:CONCEPT_SEARCH");
}

TEST_F(SMQueriesTest, CriteriaOutsideTheHashShareIt) {
  // Each call makes a new query, so a change to one variant cannot leak into the next.
  auto base = [] {
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString("fracture");
    query->AddChildof("22298006", false);
    query->AddQualifierCriteria(true, "363698007", "80891009");
    return query;
  };
  const std::string hash = base()->HashValue();
  TRef<TsmQuery> parents = base();
  parents->AddParentof("138875005", true);
  TRef<TsmQuery> maximum = base();
  maximum->SetMaxMatches(7);
  TRef<TsmQuery> notWanted = MakeRef<TsmQuery>();
  notWanted->SetSearchString("fracture");
  notWanted->AddChildof("22298006", false);
  notWanted->AddQualifierCriteria(false, "363698007", "80891009");
  // Parents, the maximum and the wanted flag of a qualifier are left out of the hash. Whoever
  // stores results by hash must compare these as well, or one query would get the results of
  // another.
  EXPECT_EQ(parents->HashValue(), hash);
  EXPECT_EQ(maximum->HashValue(), hash);
  EXPECT_EQ(notWanted->HashValue(), hash);

  TRef<TsmQuery> negated = MakeRef<TsmQuery>();
  negated->SetSearchString("fracture");
  negated->AddChildof("22298006", true);
  negated->AddQualifierCriteria(true, "363698007", "80891009");
  TRef<TsmQuery> capitals = base();
  capitals->SetSearchString("Fracture");
  // The negate flag of a child is part of the hash, and so is the case of the search text.
  EXPECT_NE(negated->HashValue(), hash);
  EXPECT_NE(capitals->HashValue(), hash);
}

TEST_F(SMQueriesTest, ReadingBackItsOwnQRD) {
  TsmQuery written;
  written.SetSearchString("Heart");
  written.SetParentTopLevelConcept("404684003");
  written.AddChildof("22298006", true);
  written.AddParentof("138875005", false);
  written.AddQualifierCriteria(false, "363698007", "80891009");
  written.SetWantPrimitive(false);
  written.SetIncludeOutDatedConcepts(true);
  written.SetMaxMatches(12);
  written.SetRetrieveMinimalSet(true);
  TRef<IQRD> qrd = NewQRD();
  written.WriteToQRD(qrd);

  TsmQuery read(qrd);
  // Writing lower-cases the search text, so the capital is lost on the way.
  EXPECT_EQ(read.GetSearchString(), "heart");
  EXPECT_EQ(read.GetParentTopLevelConcept(), "404684003");
  EXPECT_FALSE(read.GetWantPrimitive());
  EXPECT_TRUE(read.GetIncludeOutDatedConcepts());
  EXPECT_EQ(read.GetMaxMatches(), 12);
  EXPECT_TRUE(read.GetRetrieveMinimalSet());
  ASSERT_EQ(read.ChildOfCount(), 1);
  EXPECT_EQ(read.GetChildOf(0)->HashString(), "22298006-True");
  ASSERT_EQ(read.ParentofCount(), 1);
  EXPECT_EQ(read.GetParentOf(0)->HashString(), "138875005-False");
  ASSERT_EQ(read.QualifierCount(), 1);
  EXPECT_FALSE(read.GetQualifier(0)->GetWanted());
  EXPECT_EQ(read.GetQualifier(0)->GetRelationShip(), "363698007");
  // Qualifiers and description types share one field of the segment, and these entries must not be
  // taken for types.
  EXPECT_EQ(read.GetDescriptionTypes().Count(), 0);
  EXPECT_EQ(read.QueryID(), "CONCEPT_SEARCH");
  // Read back, the query is the one written (its search text lower-cased): same hash, same QRD.
  EXPECT_EQ(TsmQuery::HashFromQRD(qrd), read.HashValue());
  // The hash depends on case, so the original query has to be lower-cased before the two can
  // agree.
  written.SetSearchString("heart");
  EXPECT_EQ(read.HashValue(), written.HashValue());
  EXPECT_EQ(Written(read), QRDText(qrd));

  // Read again, it replaces what it holds.
  read.ReadFromQRD(qrd);
  EXPECT_EQ(read.QualifierCount(), 1);
  EXPECT_EQ(read.ChildOfCount(), 1);

  TRef<ISMQuery> clone = read.Clone();
  EXPECT_EQ(clone->HashValue(), read.HashValue());
  EXPECT_EQ(clone->GetDescriptionTypes().CommaText(), read.GetDescriptionTypes().CommaText());
  EXPECT_EQ(clone->Rawhash(), read.Rawhash());
  EXPECT_EQ(clone->GetMaxMatches(), 12);
  EXPECT_EQ(clone->ParentofCount(), 1);
}

TEST_F(SMQueriesTest, ReadingBackTheShortForm) {
  TsmQuery written;
  written.SetSearchString("asthma");
  written.DescriptionTypes().Add("1");
  // "True" looks like a flag and "x:0" like a qualifier. Both must come back as description types,
  // because the segment was written in the short form.
  written.DescriptionTypes().Add("True");
  written.DescriptionTypes().Add("x:0");
  TRef<IQRD> qrd = NewQRD();
  written.WriteToQRD(qrd);

  TsmQuery read(qrd);
  EXPECT_EQ(read.GetDescriptionTypes().CommaText(), "1,True,x:0");
  EXPECT_EQ(read.QualifierCount(), 0);
  EXPECT_TRUE(read.GetWantPrimitive());
  EXPECT_FALSE(read.GetIncludeOutDatedConcepts());
  EXPECT_EQ(read.HashValue(), written.HashValue());
  EXPECT_EQ(Written(read), QRDText(qrd));
}

TEST_F(SMQueriesTest, ReadingForeignQRDs) {
  // Each case gives a segment and what must be read from it. A bare QRD yields the defaults.
  struct Case {
    const char* qrd;
    bool wantPrimitive;
    bool outdated;
    int maxMatches;
    bool minimal;
    const char* queryID;
    const char* children;  // HashStrings
    int parents;
    const char* qualifiers;  // "<entry>:<wanted>" joined by " "
  };
  // A maximum of "abc" falls back to 500, while -7 is taken as it is. Flags without a name go by
  // position: in 0~1 primitive is false and outdated true, and True and -1 both mean true.
  const Case cases[] = {
      {"QRD", true, false, 500, false, "", "", 0, ""},
      {"QRD||||X|||abc||a|^ROOT~r^FALSE~p^yes^PARENTOF|0~1~q:0~r~s:x~t:2|R", false, true, 500, true,
       "X", "r-False", 1, "q:1 r:0 s:0 t:0"},
      {"QRD||||CONCEPT_SEARCH|||-7||a|^ROOT~c^1~d^True^childof|True~-1|T", true, true, -7, false,
       "CONCEPT_SEARCH", "c-Trued-True", 0, ""},
      // The flags as this client writes them, any case; a qualifier's flag after its last ':'.
      {"QRD||||CONCEPT_SEARCH|||||a|^ROOT|want_primitive=False~WANT_OUTDATED=true~a:b=c:0|T",
       false, true, 500, false, "CONCEPT_SEARCH", "", 0, "a:b=c:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qrd);
    TsmQuery query(NewQRD(c.qrd));
    EXPECT_EQ(query.GetWantPrimitive(), c.wantPrimitive);
    EXPECT_EQ(query.GetIncludeOutDatedConcepts(), c.outdated);
    EXPECT_EQ(query.GetMaxMatches(), c.maxMatches);
    EXPECT_EQ(query.GetRetrieveMinimalSet(), c.minimal);
    EXPECT_EQ(query.QueryID(), c.queryID);
    // A concept entry without a kind counts as a child, so r^FALSE gives r-False and c^1 gives
    // c-True. The kind is recognised in lower case too.
    std::string children;
    for (int index = 0; index < query.ChildOfCount(); ++index)
      children += query.GetChildOf(index)->HashString();
    EXPECT_EQ(children, c.children);
    EXPECT_EQ(query.ParentofCount(), c.parents);
    // Only a flag of 0 makes a qualifier wanted. In the second case q:0 is wanted, while r, s:x
    // and t:2 are not.
    std::string qualifiers;
    for (int index = 0; index < query.QualifierCount(); ++index) {
      TRef<ISMQualifier> qualifier = query.GetQualifier(index);
      if (!qualifiers.empty()) qualifiers += " ";
      qualifiers +=
          qualifier->GetRelationShip() +
          (qualifier->GetRelationshipTo().empty() ? "" : "=" + qualifier->GetRelationshipTo()) +
          ":" + (qualifier->GetWanted() ? "1" : "0");
    }
    EXPECT_EQ(qualifiers, c.qualifiers);
  }
}

TEST_F(SMQueriesTest, WhereClauseAndLocalSearch) {
  // Leaving out outdated concepts needs a where clause by itself, so a query without criteria
  // escapes one only when outdated concepts are included. A parent alone adds no where clause, yet
  // it still prevents a local search.
  struct Case {
    const char* topLevel;
    bool child;
    bool parent;
    bool qualifier;
    bool outdated;
    bool whereClause;
    bool sqlite;
  };
  const Case cases[] = {
      {"", false, false, false, true, false, true},
      {"", false, false, false, false, true, true},
      {"404684003", false, false, false, true, true, true},
      {"", true, false, false, true, true, true},
      {"", false, true, false, true, false, false},
      {"", false, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    TsmQuery query;
    query.SetParentTopLevelConcept(c.topLevel);
    if (c.child) query.AddChildof("22298006", false);
    if (c.parent) query.AddParentof("22298006", false);
    if (c.qualifier) query.AddQualifierCriteria(true, "363698007", "80891009");
    query.SetIncludeOutDatedConcepts(c.outdated);
    // Parents are not in the raw hash, so they are added by hand to tell the cases apart in a
    // failure message.
    SCOPED_TRACE(query.Rawhash() + (c.parent ? " parent" : ""));
    EXPECT_EQ(query.HaveWhereClause(), c.whereClause);
    EXPECT_EQ(query.SQLiteAble(), c.sqlite);
    // Neither the top-level concept nor a parent counts as a search parameter here; only children
    // and qualifiers do.
    EXPECT_EQ(query.HaveNonStringSearchParameters(), c.child || c.qualifier);
  }
}

TEST_F(SMQueriesTest, AttributeQueries) {
  TStringList codes;
  codes.Add("363698007");
  codes.Add("116676008");
  struct Case {
    bool defining;
    bool recursive;
    const char* qrd;
    const char* rawhash;
  };
  // In a defining query the word DEFINING takes the place of the first code in the segment, while
  // the hash text keeps both codes and records the flag separately. RECURSIVE has a field of its
  // own, written only when it is set.
  const Case cases[] = {
      {false, false, "QRD||||FIND_ATTRIBUTES|||||22298006||363698007~116676008",
       "ATTRIB:22298006:363698007\r\n116676008\r\n:False:False"},
      {true, false, "QRD||||FIND_ATTRIBUTES|||||22298006||DEFINING~116676008",
       "ATTRIB:22298006:363698007\r\n116676008\r\n:True:False"},
      {false, true, "QRD||||FIND_ATTRIBUTES|||||22298006||363698007~116676008|RECURSIVE",
       "ATTRIB:22298006:363698007\r\n116676008\r\n:False:True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qrd);
    TsmAttributeQuery query;
    query.SetConcept("22298006");
    query.SetRelationShips(codes);
    query.SetDefiningRelationShip(c.defining);
    query.SetRecursive(c.recursive);
    EXPECT_EQ(Written(query), c.qrd);
    EXPECT_EQ(query.Rawhash(), c.rawhash);
    EXPECT_EQ(query.HashValue(), MD5HexOfString(c.rawhash));

    TsmAttributeQuery read(NewQRD(c.qrd));
    EXPECT_EQ(read.GetConcept(), "22298006");
    EXPECT_EQ(read.GetDefiningRelationShip(), c.defining);
    EXPECT_EQ(read.GetRecursive(), c.recursive);
    // The codes are read as the segment holds them, so a defining query comes back with DEFINING
    // as its first entry.
    EXPECT_EQ(read.GetRelationShips().CommaText(),
              c.defining ? "DEFINING,116676008" : "363698007,116676008");
  }
  TsmAttributeQuery empty;
  // Empty fields at the end are not written, so only the query identifier remains.
  EXPECT_EQ(Written(empty), "QRD||||FIND_ATTRIBUTES");
  EXPECT_EQ(empty.Rawhash(), "ATTRIB:::False:False");
  // A defining query without codes still says so.
  empty.SetDefiningRelationShip(true);
  EXPECT_EQ(Written(empty), "QRD||||FIND_ATTRIBUTES|||||||DEFINING");
}

}  // namespace halyard
