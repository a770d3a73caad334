// The consumer facts of a product form and their sentences, and the product pages for a code.
#include "medication/UMIMSAbbreviated.h"

#include <gtest/gtest.h>

#include <string>

#include "MedicationTestSupport.h"
#include "MimsReplyRows.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "medication/dmMimsIntf.h"

namespace halyard {
namespace {

// Tests here work on a product with two forms whose facts differ, so each sentence shows which
// form it was taken from. Reply builds the product as the server would send it, and Display wraps
// the facts of one form code for the sentences to be read.
class MimsFactsTest : public TDrugServerTest {
 protected:
  // F1 is fixed with food code B and price 1.00; F2 has food code w and is marked gluten free and
  // drowsy. `pc` is the product's pregnancy code, and `pack` adds fields to F2's pack row only, so
  // {{"price", "9.50"}} prices F2 and leaves F1 at 1.00.
  static TRef<IMIMS_ABBREV_DRUG> Reply(const std::string& pc, const TMimsFields& pack) {
    TMimsFields packFields = {{"prodcode", "P1"}, {"formcode", "F2"}};
    packFields.insert(packFields.end(), pack.begin(), pack.end());
    return CreateMimsAccess(
               kMimsReplyHead + MimsRow("PRODDAT", {{"prodcode", "P1"}, {"pc", pc}}) +
               MimsRow("FORMDAT", {{"prodcode", "P1"}, {"formcode", "F1"}, {"foodcode", "B"}}) +
               MimsRow("PACKDAT", {{"prodcode", "P1"}, {"formcode", "F1"}, {"price", "1.00"}}) +
               MimsRow("FORMDAT", {{"prodcode", "P1"}, {"formcode", "F2"}, {"foodcode", "w"},
                                   {"gf", "YES"}, {"drowsy", "yes"}}) +
               MimsRow("PACKDAT", packFields) + MimsRow("SPORTDAT", {{"sportcodetxt", "Banned"}}))
        ->GetMIMS_ABBREV_DRUG();
  }
  // The form code is passed on as given, since its exact spelling matters to the choice of form.
  static TRef<TMIMSAbbreviatedDisplay> Display(const TRef<IMIMS_ABBREV_DRUG>& view,
                                               const std::string& formCode) {
    auto display = MakeRef<TMIMSAbbreviatedDisplay>();
    display->SetAbbreviated(MakeRef<TMIMSAbbreviated>(view, formCode));
    return display;
  }
};

TEST_F(MimsFactsTest, TheFormCodeChoosesTheFormExactly) {
  // The flags are written "YES" and "yes" and the food code in lower case, so these checks also
  // cover reading them in either case.
  const TRef<TMIMSAbbreviatedDisplay> second = Display(Reply("", {{"price", "9.50"}}), "F2");
  EXPECT_EQ(second->Food(), "Take with food.");
  EXPECT_EQ(second->GlutenFree(), "True.");
  EXPECT_EQ(second->Drowsiness(), kMIMSDrowsinessText);
  EXPECT_EQ(second->Sport(), "Banned");
  EXPECT_EQ(second->Cost(), "Private: 9.50");

  // "f2" does not match "F2", and an unmatched code falls back to the first form instead of
  // failing: food code B and the price 1.00 are F1's.
  const TRef<TMIMSAbbreviatedDisplay> other = Display(Reply("", {}), "f2");
  EXPECT_EQ(other->Food(), "Take on an empty stomach.") << "another case: the first form";
  EXPECT_EQ(other->GlutenFree(), "False.");
  EXPECT_EQ(other->Drowsiness(), "");
  EXPECT_EQ(other->Cost(), "Private: 1.00");

  // A display that was never given facts answers with empty text and does not raise.
  EXPECT_EQ(MakeRef<TMIMSAbbreviatedDisplay>()->Cost(), "") << "nothing held";
}

TEST_F(MimsFactsTest, PregnancyCategoriesAndCosts) {
  // Codes are read in either case, "b2" giving pcB2. A bare "B" is no category of its own and
  // counts as none, just like an empty code.
  const std::pair<const char*, TMIMSPregnancyCategory> categories[] = {
      {"A", pcA}, {"b2", pcB2}, {"B3", pcB3}, {"x", pcX}, {"B", pcNone}, {"", pcNone},
  };
  for (const auto& [code, category] : categories) {
    EXPECT_EQ(MakeRef<TMIMSAbbreviated>(Reply(code, {}), "F2")->Pregnancy(), category) << code;
  }
  // Without a category the sentence is "(none)"; with one, the code is shown in capitals and
  // followed by its description.
  EXPECT_EQ(Display(Reply("B", {}), "F2")->Pregnancy(), "(none)");
  EXPECT_EQ(Display(Reply("b2", {}), "F2")->Pregnancy(),
            "(Category B2) " + TMIMSAbbreviatedDisplay::ADECPregnancyDescription("B2"));
  EXPECT_NE(TMIMSAbbreviatedDisplay::ADECPregnancyDescription("x").find("permanent damage"),
            std::string::npos);
  EXPECT_EQ(TMIMSAbbreviatedDisplay::ADECPregnancyDescription(""), "");

  // The private price comes first and the PBS price second, with a space between them only when
  // both are present; a pack without prices gives an empty text, not a bare label.
  const std::pair<TMimsFields, const char*> costs[] = {
      {{{"pbs_price", "4.00"}}, "PBS: 4.00"},
      {{{"price", "9.50"}}, "Private: 9.50"},
      {{{"price", "9.50"}, {"pbs_price", "4.00"}}, "Private: 9.50 PBS: 4.00"},
      {{}, ""},
  };
  for (const auto& [pack, cost] : costs) EXPECT_EQ(Display(Reply("", pack), "F2")->Cost(), cost);
}

TEST_F(MimsFactsTest, PagesForAProductCodeComeThroughTheCache) {
  const TRef<IMedicationHTMLAdapter> adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  // The code must be one the fake server knows, or there would be no product to build pages from.
  const std::string prodCode = testnet::TFakeDrugServer::Catalogue().front().ProdCode;
  const std::string brief = GenerateMIMSAbbreviatedInformationHTML(prodCode, adapter);
  EXPECT_NE(brief.find("<title>MIMS Index Page</title>"), std::string::npos);
  EXPECT_EQ(brief.find("CMI not available"), std::string::npos) << "basic: no navigation";
  std::string full;
  // Unlike the brief page, which is returned, this one comes back through `full`, with the result
  // telling whether it was made.
  EXPECT_TRUE(GenerateMIMSProductInformationHTML(prodCode, full, adapter));
  EXPECT_NE(full.find("<title>MIMS Report</title>"), std::string::npos);
  EXPECT_EQ(full.find("Abbreviated Data:"), std::string::npos);

  auto display = MakeRef<TMIMSAbbreviatedDisplay>();
  // Populate fetches the facts for the code itself, where the tests above hand them over with
  // SetAbbreviated.
  EXPECT_TRUE(display->Populate(prodCode, ""));
  EXPECT_NE(display->Abbreviated(), nullptr);
}

}  // namespace
}  // namespace halyard
