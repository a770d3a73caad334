// The medicine and allergen search boxes, offscreen against the fake drug server: what each
// search sends, the rows and concepts it gives, the selection rules and what a failure leaves.
#include "medication_ui/MedicationSelectionCombos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>

#include "hl7/types/HL7Contrns.h"
#include "medication/MedicationTestSupport.h"
#include "medication/URxPackList.h"
#include "medication/ebQDMedication.h"
#include "medication_ui/RegisterMedicationUI.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Runs a table of cases through one parameterised test. A typical case gives the fake server its
// reply, makes a combo through TComboWorld and types into it, then compares the criteria sent, the
// rows, the selected concept and the number of OnNewSelected calls. Type returns only after the
// change timer has stopped, so a reply has to be set before the typing that needs it. Texts and
// Parts turn rows and concepts into string vectors, so that one comparison covers a whole result.
const std::string kProductLookup = "MIMS_LOOKUP_BY_PRODUCT_NAME";
const std::string kAllergyLookup = "MIMS_LOOKUP_ALLERGY";
const std::string kRest = "REST_VIA_HL7";

// Two packs: a trade pack (term type in lower case) with an ingredient, and one without any.
const std::string kPacksJSON =
    R"({"Packs":[{"Id":1,"Description":"Alphamol 500 mg tablet","TermType":"tpuu",)"
    R"("Contents":[{"Id":1,"Ingredients":[{"Id":1,"Generic":"paracetamol",)"
    R"("NominalStrength":"500","StrengthUnitCode":"mg"}]}]},)"
    R"({"Id":2,"Description":"Alphamol syrup","TermType":"TPUU"}]})";

// The term types decide the display text: the TPUU item is shown as "Alphamol", while the MPUU
// item is shown as "paracetamol (generic)", although its concept keeps the plain "paracetamol".
const std::string kItemsJSON =
    R"({"PrescribableItems":[{"Id":7,"Description":"Alphamol","TermType":"TPUU"},)"
    R"({"Id":8,"Description":"paracetamol","TermType":"MPUU"}]})";

// Each row ends in a carriage return, the HL7 segment separator, so rows can be joined with +.
// DrugRow("Alphamol B", "P200", "123456") gives RDT|DR|M1|Alphamol
// B|EXP|paracetamol|P200|tablet|123456; an empty `snomed` leaves the last field empty.
std::string DrugRow(const std::string& product, const std::string& prodCode,
                    const std::string& snomed) {
  return "RDT|DR|M1|" + product + "|EXP|paracetamol|" + prodCode + "|tablet|" + snomed + "\r";
}

// Types `text` and lets the change timer fire.
void Settle(TebMIMSSelectionCombo& combo) {
  // The timer can only fire while events are processed, so the loop pumps them until it is
  // inactive. The limit of 2 seconds keeps a timer that is restarted again and again from hanging
  // the run; at the limit the function simply returns, and the checks of the case decide.
  QElapsedTimer clock;
  clock.start();
  while (combo.ChangeTimer().isActive() && clock.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}
// setText by itself leaves the search to the timer. A case that wants to run the tick by hand
// calls setText and DoFilter instead.
void Type(TebMIMSSelectionCombo& combo, const std::string& text) {
  combo.setText(QString::fromStdString(text));
  Settle(combo);
}
// Reads the result set and not the drop-down, so a case can check both: Count() for the box and
// this for the rows behind it.
std::vector<std::string> Texts(TebMIMSSelectionCombo& combo) {
  std::vector<std::string> texts;
  for (int index = 0; index < combo.ResultSet()->GetCount(); ++index)
    texts.push_back(combo.ResultSet()->GetDisplayText(index));
  return texts;
}
// The order is code, text and coding system, then the same three for the alternate. An allergen
// with a SNOMED code thus reads A1, Penicillin, MIMS_Drug, 91936005, Penicillin, SCT.
std::vector<std::string> Parts(const TRef<IHL7CE>& ce) {
  return {ce->GetIdentifier(),         ce->GetText(),
          ce->GetNameOfCodingSystem(), ce->GetAlternateIdentifier(),
          ce->GetAlternateText(),      ce->GetNameOfAlternateCodingSystem()};
}

// What a case works with: the server, the log and the combos it makes (each counting its
// OnNewSelected calls into NewSelected).
struct TComboWorld {
  // Refers to the fixture's server, so a world must not outlive the test that made it.
  testnet::TFakeDrugServer& Server;
  TRef<TLinesLog> Log;
  int NewSelected = 0;
  // Holds pointers, so the references given out by Make stay valid when the vector grows. It is
  // the last member and therefore destroyed first, while the counter used by the combos' callbacks
  // still exists.
  std::vector<std::unique_ptr<TebMIMSSelectionCombo>> Combos{};

  // Makes a combo with a change delay of 1, so that Settle is soon done, and hands its ownership
  // to Combos. The callback captures this world's address, so the world must not be copied or
  // moved once a combo exists. A case that assigns its own OnNewSelected replaces the counting.
  template <class Combo>
  Combo& Make() {
    auto combo = std::make_unique<Combo>();
    combo->SetChangeDelay(1);
    combo->OnNewSelected = [this](QObject*) { ++NewSelected; };
    Combo& result = *combo;
    Combos.push_back(std::move(combo));
    return result;
  }
};

// Name becomes the last part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest requires.
struct TComboCase {
  const char* Name;
  std::function<void(TComboWorld&)> Run;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// struct would be shown as raw bytes.
void PrintTo(const TComboCase& value, std::ostream* out) { *out << value.Name; }

class MedicationCombos : public TDrugServerTest,
                         public ::testing::WithParamInterface<TComboCase> {};

// The application must exist before the case makes its first widget. The world is local, so its
// combos are destroyed before the fixture is torn down.
TEST_P(MedicationCombos, Behaves) {
  EnsureApplication();
  TComboWorld world{Server, Log};
  GetParam().Run(world);
}

// COMBO_CASE opens the initialiser and the head of a lambda, the braces after it are the lambda's
// body, and END_CASE closes the initialiser. The body is not a macro argument, so commas and
// preprocessor-sensitive text in it need no extra brackets.
#define COMBO_CASE(name) TComboCase{name, [](TComboWorld& t)
#define END_CASE }

const TComboCase kComboCases[] = {
    COMBO_CASE("ShortFiltersSendNothingAndBecomeFreeText") {
      // Two characters are too few for either search. The typed text becomes a concept that has a
      // text but no code, and each combo reports it once, which makes NewSelected 2.
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      Type(drug, "al");
      auto& allergy = t.Make<TebMIMSSelectionComboAllergy>();
      Type(allergy, "pe");
      EXPECT_EQ(t.Server.Requests(kProductLookup) + t.Server.Requests(kAllergyLookup), 0);
      EXPECT_EQ(drug.Count(), 0);
      EXPECT_EQ(Parts(drug.SelectedConcept()),
                (std::vector<std::string>{"", "al", "", "", "", ""}));
      EXPECT_EQ(allergy.SelectedConcept()->GetText(), "pe");
      EXPECT_EQ(t.NewSelected, 2);
    } END_CASE,
    COMBO_CASE("DrugLookupSendsMaxMatchesAndReadsProductRows") {
      // Four rows are sent and three are read: the RDT|OTHER row in the middle is skipped and does
      // not end the reading.
      t.Server.SetRows(kProductLookup, DrugRow("Alphamol A", "P100", "") +
                                           "RDT|OTHER|x|Not a product\r" +
                                           DrugRow("Alphamol B", "P200", "123456") +
                                           DrugRow("Alpha", "P300", ""));
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      Type(drug, "alp");
      EXPECT_EQ(t.Server.LastCriteria(kProductLookup),
                (std::vector<std::string>{"alp", "ABBREV_FORMDAT", "100"}));
      EXPECT_EQ(Texts(drug), (std::vector<std::string>{"Alphamol A", "Alphamol B", "Alpha"}));
      // "Alphamol A" and "Alphamol B" are equally long with ten characters; the earlier row is the
      // one given.
      EXPECT_EQ(drug.ResultSet()->MaxTextExample(), "Alphamol A");
      EXPECT_EQ(drug.ResultSet()->GetConceptID(1), "P200");
      // The product code is in the alternate part whether or not there is a SNOMED code. Without
      // one, as in row 0, the first three parts stay empty; with one, as in row 1, they hold the
      // code and SCT but no text.
      EXPECT_EQ(Parts(drug.ResultSet()->GetConcept(0)),
                (std::vector<std::string>{"", "", "", "P100", "Alphamol A", "MIMS"}));
      EXPECT_EQ(Parts(drug.ResultSet()->GetConcept(1)),
                (std::vector<std::string>{"123456", "", "SCT", "P200", "Alphamol B", "MIMS"}));
      // Finding rows selects nothing by itself: none of the three equals the typed "alp".
      EXPECT_EQ(t.NewSelected, 0);
      // The same text again does not search.
      drug.DoFilter();
      EXPECT_EQ(t.Server.Requests(kProductLookup), 1);
    } END_CASE,
    COMBO_CASE("APickedProductRowShowsItsNameAndLoadsItsDrug") {
      // Picking a row loads its drug by product code, so the first row takes its code from the
      // server's own catalogue. Neither row equals "tes", so nothing is selected before the pick.
      const auto& product = testnet::TFakeDrugServer::Catalogue().front();
      t.Server.SetRows(kProductLookup, DrugRow("Testoprofen", product.ProdCode, "") +
                                           DrugRow("Testoprofen forte", "P999", ""));
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      Type(drug, "tes");
      // The pick is made without a mouse: the index has to be set first, since DoItemSelected acts
      // on the row last selected.
      drug.Box()->SetLastSelectedIndex(0);
      drug.Box()->DoItemSelected();
      EXPECT_EQ(drug.text().toStdString(), "Testoprofen");
      EXPECT_EQ(t.NewSelected, 1);
      ASSERT_TRUE(drug.SelectedDrug());
      EXPECT_EQ(t.Server.LastCriteria("Mims_Query_Abbrev_Product_By_prodcode_Ex"),
                (std::vector<std::string>{product.ProdCode, "SuppFlagSupport"}));
      // A stored MIMS concept loads by the code before its colon, without events.
      drug.SetNewCE(MakeRef<TDefaultCE>("P200:F2", "Placebex", "MIMS", "", "", ""));
      // Of the stored code "P200:F2" only "P200" is sent as the criterion.
      EXPECT_EQ(t.Server.LastCriteria("Mims_Query_Abbrev_Product_By_prodcode_Ex")[0], "P200");
      EXPECT_EQ(drug.text().toStdString(), "Placebex");
      EXPECT_EQ(t.NewSelected, 1);
      EXPECT_EQ(t.Server.Requests(kProductLookup), 1);
    } END_CASE,
    // One click on an offered row chooses it, as a click on an offered term does.
    COMBO_CASE("OneClickOnAnOfferedRowChoosesIt") {
      const auto& product = testnet::TFakeDrugServer::Catalogue().front();
      t.Server.SetRows(kProductLookup, DrugRow("Testoprofen", product.ProdCode, "") +
                                           DrugRow("Testoprofen forte", "P999", ""));
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      Type(drug, "tes");
      QListView* list = drug.VST();
      // The list gets a size so that its first row has a valid rectangle to click on.
      list->resize(300, 200);
      const QModelIndex first = list->model()->index(0, 0);
      const QRect row = list->visualRect(first);
      ASSERT_TRUE(row.isValid());
      // An item view takes its mouse events on the viewport, and visualRect answers in viewport
      // coordinates, so the centre can be used as it is.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
      EXPECT_EQ(drug.text().toStdString(), "Testoprofen");
      EXPECT_EQ(t.NewSelected, 1);
    } END_CASE,
    COMBO_CASE("AllergenRowsKeepTheirSystemAndSnomedAlternates") {
      // The first row has a SNOMED code in its last field and the second has no such field at all,
      // which gives empty alternates. The type is copied into the coding system letter for letter:
      // "Drug" gives MIMS_Drug and "drug" gives MIMS_drug.
      t.Server.SetRows(kAllergyLookup, "RDT|ALLERGEN|Drug|A1|Penicillin|91936005\r"
                                       "RDT|ALLERGEN|drug|A2|Penicillamine\r");
      auto& allergy = t.Make<TebMIMSSelectionComboAllergy>();
      // The allergy type is the second criterion of the lookup, so it must be set before the
      // search is typed.
      allergy.SetAllergyType("Drug");
      Type(allergy, "pen");
      EXPECT_EQ(t.Server.LastCriteria(kAllergyLookup),
                (std::vector<std::string>{"pen", "Drug", "100"}));
      ASSERT_EQ(allergy.ResultSet()->GetCount(), 2);
      EXPECT_EQ(Parts(allergy.ResultSet()->GetConcept(0)),
                (std::vector<std::string>{"A1", "Penicillin", "MIMS_Drug", "91936005",
                                          "Penicillin", "SCT"}));
      EXPECT_EQ(Parts(allergy.ResultSet()->GetConcept(1)),
                (std::vector<std::string>{"A2", "Penicillamine", "MIMS_drug", "", "", ""}));
      allergy.SetSelectedConcept(allergy.ResultSet()->GetConcept(0));
      EXPECT_EQ(allergy.SelectedAllergy(), "A1");
    } END_CASE,
    COMBO_CASE("DeletingTheThirdCharacterBringsTheRowsBack") {
      // Only the search for "alp" has a reply. Cutting the text to "al" sends nothing, so the
      // request count stays 1 and the two rows of the earlier search are offered again.
      t.Server.SetRestReply("prescribable/lookup/search/productpacks?Concept=alp", kPacksJSON);
      auto& medication = t.Make<TMedicationSelectionCombo>();
      Type(medication, "alp");
      const TRef<TRxPackList> packs = TRxPackList::FromJSON(kPacksJSON);
      const TRef<TRxPack> trade = packs->GetRxPack(0);
      // The bracketed form is used only for a pack with ingredients. Should the first pack have
      // none, the comparison below would no longer cover that form, so the case stops here.
      ASSERT_FALSE(trade->IngredientDescription().empty());
      const std::vector<std::string> expected{
          trade->ProductPackName() + " [" + trade->IngredientDescription() + "]",
          packs->GetRxPack(1)->ProductPackName()};
      EXPECT_EQ(Texts(medication), expected);
      Type(medication, "al");
      EXPECT_EQ(t.Server.Requests(kRest), 1);
      EXPECT_EQ(medication.Count(), 2);
      EXPECT_EQ(Texts(medication), expected);
      // A text equal to a whole row counts as chosen from the list at once, without a tick of the
      // timer.
      medication.setText(QString::fromStdString(expected[1]));
      EXPECT_TRUE(medication.SelectedFromList());
    } END_CASE,
    COMBO_CASE("OneCharacterGenericSearchAndGenericItems") {
      // A generic search starts at one character: "a" is sent, while the drug and allergy boxes
      // send nothing for two.
      t.Server.SetRestReply("prescribable/lookup/search?Concept=a&searchType=generic", kItemsJSON);
      auto& prescribing = t.Make<TPrescribingMedicationSelectionCombo>();
      prescribing.SetSearchType(TPrescribingMedicationSearchType::mstGeneric);
      Type(prescribing, "a");
      // The address comes first, and each query parameter follows as an entry of its own.
      EXPECT_EQ(t.Server.LastCriteria(kRest),
                (std::vector<std::string>{"url=prescribable/lookup/search", "Concept=a",
                                          "searchType=generic"}));
      EXPECT_EQ(Texts(prescribing), (std::vector<std::string>{"Alphamol", "paracetamol (generic)"}));
      EXPECT_EQ(Parts(prescribing.ResultSet()->GetConcept(1)),
                (std::vector<std::string>{"8", "paracetamol", "MIMS", "", "", ""}));
    } END_CASE,
    COMBO_CASE("CustomSearchesSendNothingAndSuspendedTicksEmptyTheBox") {
      t.Server.SetRestReply("prescribable/lookup/search?Concept=alp&searchType=any", kItemsJSON);
      auto& prescribing = t.Make<TPrescribingMedicationSelectionCombo>();
      Type(prescribing, "alp");
      EXPECT_EQ(prescribing.Count(), 2);
      prescribing.SetSearchType(TPrescribingMedicationSearchType::mstCustom);
      Type(prescribing, "alpx");
      // The one request is that for "alp"; "alpx" was typed under mstCustom and sent nothing.
      EXPECT_EQ(t.Server.Requests(kRest), 1);
      prescribing.SetFilterSuspended(true);
      prescribing.setText("alpy");
      // Calling DoFilter here plays the timer's tick. While the filter is suspended the tick
      // clears both the text and the rows, and the request count stays at 1.
      prescribing.DoFilter();
      EXPECT_TRUE(prescribing.text().isEmpty());
      EXPECT_EQ(prescribing.ResultSet()->GetCount(), 0);
      EXPECT_EQ(t.Server.Requests(kRest), 1);
    } END_CASE,
    COMBO_CASE("OneEqualRowIsSelectedWithoutTheDropDown") {
      // The request carries the text as typed, but the comparison with the row ignores case:
      // "ALPHAMOL" matches "Alphamol", and the concept takes the catalogue's spelling. Being the
      // only row and an equal one, it is selected with no drop-down shown.
      t.Server.SetRestReply("prescribable/lookup/search?Concept=ALPHAMOL&searchType=any",
                            R"({"PrescribableItems":[{"Id":7,"Description":"Alphamol"}]})");
      auto& prescribing = t.Make<TPrescribingMedicationSelectionCombo>();
      Type(prescribing, "ALPHAMOL");
      EXPECT_EQ(Parts(prescribing.SelectedConcept()),
                (std::vector<std::string>{"7", "Alphamol", "MIMS", "", "", ""}));
      EXPECT_FALSE(prescribing.PopupShowing());
      EXPECT_EQ(t.NewSelected, 1);
    } END_CASE,
    COMBO_CASE("StoredPrescribableConcepts") {
      t.Server.SetRestReply("prescribable/lookup/prescribable?id=7&fetchAll=true",
                            R"({"Id":7,"Description":"Alphamol"})");
      auto& prescribing = t.Make<TPrescribingMedicationSelectionCombo>();
      prescribing.SetNewCE(MakeRef<TDefaultCE>("7", "Alphamol", "MIMS", "", "", ""));
      ASSERT_TRUE(prescribing.SelectedPrescribableItem());
      EXPECT_EQ(prescribing.SelectedPrescribableItem()->GetID(), 7);
      // An id of 0 stands for no catalogue item and drops the one loaded for id 7.
      prescribing.SetNewCE(MakeRef<TDefaultCE>("0", "Alphamol", "MIMS", "", "", ""));
      EXPECT_FALSE(prescribing.SelectedPrescribableItem());
      prescribing.SetNewCE(MakeRef<TDefaultCE>("7", "Alphamol", "MIMS", "", "", ""));
      // Id 7 is set again just before this, so the check shows that a custom drug clears a loaded
      // item. It has no code, yet its text is still shown.
      prescribing.SetNewCE(MakeRef<TDefaultCE>("", "My mixture", "CUSTOM-DRUG", "", "", ""));
      EXPECT_EQ(prescribing.text().toStdString(), "My mixture");
      EXPECT_FALSE(prescribing.SelectedPrescribableItem());
      // The four stored concepts cost two requests in all and raise no OnNewSelected.
      EXPECT_EQ(t.Server.Requests(kRest), 2);
      EXPECT_EQ(t.NewSelected, 0);
    } END_CASE,
    COMBO_CASE("AFailedPackLoadSetsErrorStringOnce") {
      t.Server.SetRestReply("prescribable/lookup/pack?PK=PK1", "{}", 404);
      auto& medication = t.Make<TMedicationSelectionCombo>();
      medication.SetNewCE(MakeRef<TDefaultCE>("PK1", "Alphamol", "MIMS", "", "", ""));
      EXPECT_EQ(medication.ErrorString(), "[Alphamol] pack(PK1) is not found in this MIMS version");
      medication.SetNewCE(MakeRef<TDefaultCE>("PK2", "Betamol", "MIMS", "", "", ""));
      // The first failure is the one kept: setting PK2 leaves the message about PK1 in place.
      EXPECT_EQ(medication.ErrorString(), "[Alphamol] pack(PK1) is not found in this MIMS version");
      const int before = t.Server.Requests(kRest);
      // Asking for the pack after a failed load gives null and does not try the server again.
      EXPECT_FALSE(medication.SelectedPack());
      EXPECT_EQ(t.Server.Requests(kRest), before);
    } END_CASE,
    COMBO_CASE("CatalogueErrorsAreShownAndSearchAgain") {
      // A row holds the Base64 body, the content type and the HTTP status, as the server sends
      // them for a REST call. `prescribable` picks both the kind of combo and the address the row
      // is set for.
      struct Failure {
        bool prescribable;
        std::vector<std::string> row;
        std::string message;
      };
      // A JSON body with an "error" member supplies the message itself. A body that is plain text
      // gives a message built from the status and the address, and the pack combo has its own
      // wording for a body without "error".
      const Failure failures[] = {
          {true,
           {testnet::TFakeDrugServer::Base64(R"({"error":"Catalogue is rebuilding"})"),
            "application/json", "500"},
           "Catalogue is rebuilding"},
          {true,
           {testnet::TFakeDrugServer::Base64("oops"), "text/plain", "503"},
           "Server returned 503 on REST call \"prescribable/lookup/search\"."},
          {false,
           {testnet::TFakeDrugServer::Base64("{}"), "application/json", "500"},
           "Unable to perform lookup. REST \"prescribable/lookup/search/productpacks\" returned "
           "500."},
      };
      for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.message);
        // The two combos have different types, so one arm is cast to the base class to give the
        // conditional expression a common type.
        TebMIMSSelectionCombo& combo =
            failure.prescribable
                ? static_cast<TebMIMSSelectionCombo&>(t.Make<TPrescribingMedicationSelectionCombo>())
                : t.Make<TMedicationSelectionCombo>();
        t.Server.SetRestRows(failure.prescribable
                                 ? "prescribable/lookup/search?Concept=alp&searchType=any"
                                 : "prescribable/lookup/search/productpacks?Concept=alp",
                             {failure.row});
        // The server's count runs on through the loop, so each failure is measured from its own
        // starting point.
        const int before = t.Server.Requests(kRest);
        // The search runs inside the timer's event, so its error has to end up in SearchError and
        // not leave as an exception.
        EXPECT_NO_THROW(Type(combo, "alp"));
        EXPECT_EQ(combo.SearchError(), failure.message);
        EXPECT_EQ(combo.Count(), 0);
        // The text is still "alp", but a failed search does not count as done, so this change
        // sends it again. The first try and this one make `before` + 2.
        combo.Box()->OnFilterChanged(combo.Box());
        Settle(combo);
        EXPECT_EQ(t.Server.Requests(kRest), before + 2);
      }
      EXPECT_FALSE(t.Log->LinesWith("Catalogue is rebuilding").empty());
    } END_CASE,
    COMBO_CASE("AFailedLookupLeavesNoRowsAndSearchesAgain") {
      t.Server.SetMode(kProductLookup, testnet::TFakeDrugServer::TMode::Error,
                       "Drug database offline");
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      EXPECT_NO_THROW(Type(drug, "alp"));
      EXPECT_FALSE(drug.SearchError().empty());
      EXPECT_EQ(drug.Count(), 0);
      EXPECT_EQ(t.NewSelected, 0);
      t.Server.SetMode(kProductLookup, testnet::TFakeDrugServer::TMode::Answer);
      t.Server.SetRows(kProductLookup, DrugRow("Alphamol", "P100", "") + DrugRow("Alphax", "P2", ""));
      // The text has not changed since the failure, and still the search goes out, as a second
      // request. After a successful search the same call would send nothing. Success also clears
      // SearchError.
      drug.DoFilter();
      EXPECT_EQ(t.Server.Requests(kProductLookup), 2);
      EXPECT_EQ(drug.Count(), 2);
      EXPECT_TRUE(drug.SearchError().empty());
    } END_CASE,
    COMBO_CASE("HandlerExceptionsAreLoggedByDrugCombosAndRaisedByCatalogueCombos") {
      int concepts = 0;
      auto& drug = t.Make<TebMIMSSelectionComboDrug>();
      // The drug combo catches what the OnNewSelected handler throws and logs it, and then still
      // calls OnNewConcept, so `concepts` becomes 1.
      drug.OnNewSelected = [](QObject*) { throw EQDException("handler failed"); };
      drug.OnNewConcept = [&](QObject*) { ++concepts; };
      drug.SetSelectedConcept(MakeRef<TDefaultCE>("", "free", "", "", "", ""));
      EXPECT_EQ(concepts, 1);
      EXPECT_FALSE(t.Log->LinesWith("TebMIMSSelectionComboDrug.DoNewSelected-1").empty());
      auto& medication = t.Make<TMedicationSelectionCombo>();
      medication.OnNewSelected = [](QObject*) { throw EQDException("handler failed"); };
      medication.OnNewConcept = [&](QObject*) { ++concepts; };
      // The catalogue combo lets the exception through to the caller of SetSelectedConcept.
      // OnNewConcept comes after the failed handler and is not reached, so `concepts` stays at 1.
      EXPECT_THROW(medication.SetSelectedConcept(MakeRef<TDefaultCE>("", "x", "", "", "", "")),
                   EQDException);
      EXPECT_EQ(concepts, 1);
    } END_CASE,
    COMBO_CASE("TheConceptControlGetsTheDrugDatabaseCombos") {
      // Registers the factory that CreateDrugConceptCombo uses, so it has to come before the first
      // combo is made. The factory is global, which is why the case ends by setting it back to
      // null.
      RegisterMedicationUI();
      QWidget parent;
      const auto allergy = CreateDrugConceptCombo(TDrugConceptKind::Allergy, "Drug", &parent);
      auto* combo = qobject_cast<TebMIMSSelectionComboAllergy*>(allergy->Widget());
      ASSERT_TRUE(combo);
      EXPECT_EQ(combo->AllergyType(), "Drug");
      const auto drug = CreateDrugConceptCombo(TDrugConceptKind::Drug, "", &parent);
      EXPECT_TRUE(qobject_cast<TebMIMSSelectionComboDrug*>(drug->Widget()));
      drug->SetNewCE(MakeRef<TDefaultCE>("", "Placebex", "", "", "", ""));
      EXPECT_EQ(drug->SelectedConcept()->GetText(), "Placebex");
      SetDrugConceptComboFactory(nullptr);
    } END_CASE,
};

// Without this generator the cases would be numbered, and a failure or a test filter would not
// show which behaviour is meant.
INSTANTIATE_TEST_SUITE_P(ResultSetsAndCombos, MedicationCombos, ::testing::ValuesIn(kComboCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace halyard
