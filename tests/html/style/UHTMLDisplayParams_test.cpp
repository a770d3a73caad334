/*
 * Pins down the parameter objects that steer HTML rendering: their defaults, the settings that
 * influence one another, who frees the image streams, and the lists of display kinds. The tests
 * mostly set a value through one method and read the effect through another, because several
 * getters compute their answer or fall back to a default. Image ownership is followed with a
 * stream class that counts its living instances. The last tests use a fixture that registers HL7
 * first, as they work with HL7 data objects and a parsed message.
 */
#include "html/style/UHTMLDisplayParams.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7client/handlers/DORXHandler.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Called once for each option, whatever its type. The constexpr test drops the body for types
// other than bool, so options that cannot be used as a condition or are not yes/no values still
// compile and add nothing.
template <class T>
void NoteTrueOption(const T& value, const char* name, std::string& names) {
  if constexpr (std::is_same_v<T, bool>) {
    if (value) names += std::string(name) + ",";
  }
}

TEST(HTMLDisplayParams, FreshParametersHoldTheirDefaults) {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  EXPECT_EQ(params->GetColSpan(), 6);
  EXPECT_EQ(params->GetRenderWidth(), 850);
  EXPECT_EQ(params->GetEncodingString(), "UTF-8");
  EXPECT_EQ(params->GetREFOBRToRender(), -1);
  EXPECT_EQ(params->GetCurrentMessageIndex(), 0);
  EXPECT_EQ(params->GetPrintType(), QDPrint);
  EXPECT_EQ(params->GetResultColumnOrder(),
            (TResultColumnOrder{TResultColumn::rcUnits, TResultColumn::rcReference}));
  EXPECT_EQ(params->GetAbnormalFlagDisplay(), TAbnormalFlagDisplay::afSeparateColumn);
  EXPECT_EQ(params->GetAbnormalFlagMode(), TAbnormalFlagMode::afmDefault);
  EXPECT_TRUE(params->GetDisplaySegmentTypesForPrinting().Empty());
  // A new container is empty and says that it still has to be built, so a caller can tell "not
  // built yet" from "built without entries".
  EXPECT_TRUE(params->GetDisplaySegmentTypeListContainer()->GetRequiresBuilding());
  EXPECT_EQ(params->GetDisplaySegmentTypeListContainer()->GetCount(), 0);
  EXPECT_EQ(params->GetImages()->Count(), 0);
  EXPECT_EQ(params->GetDisplaySegmentTypePrecedence().Count(), 0);
  EXPECT_TRUE(params->GetSenderResolver());
  EXPECT_FALSE(params->GetDocumentAdapter());
  EXPECT_FALSE(params->GetLinkEvaluator());
  EXPECT_EQ(params->GetReportID()->GetEntityIdentifier(), "");
  // Every Boolean option is false except these.
  const std::string trueOptions =
      "DisplayEnquiries,DisplayOrganisation,ShowExtraLinks,ShowMessageFileName,ViewGraphs,"
      "ShowSaveAsLink,ShowObservationIdentifierAsLink,";
  // Collects names in the order of the .def file, each with a trailing comma. The expected text
  // has to keep that order, and a new option that defaults to true must be added to it at the same
  // place.
  std::string trueRead;
// The include below expands this macro for its entries, turning each into a read of the matching
// getter. Type and Default are accepted but not used, so the values come from the object itself.
#define HTML_DISPLAY_OPTION(Name, Type, Default) \
  NoteTrueOption(params->Get##Name(), #Name, trueRead);
#include "html/style/HTMLDisplayParams.def"
  // Read by hand after the list. If it were true, its name would come last and break the
  // comparison.
  if (params->GetForBestPractice()) trueRead += "ForBestPractice,";
  EXPECT_EQ(trueRead, trueOptions);
  EXPECT_EQ(params->GetDocumentAdapter(), nullptr);

  TRef<IOBXDisplayParams> obx = params->GetOBXProperties();
  EXPECT_EQ(obx->GetRowclass(), "odd");
  // The largest 32-bit value stands for "no header yet": NeedHeader compares a row index with it,
  // and no ordinary row gets that far.
  EXPECT_EQ(obx->GetStartHeaderIndex(), 2147483647);
  EXPECT_TRUE(obx->GetAllowWordWrapFT());
  EXPECT_FALSE(obx->GetHaveFlags());
  EXPECT_EQ(obx->GetIndentCalculator()->GetIndent(0), 0);
  TRef<IORMDisplayParams> orm = MakeRef<TORMDisplayParams>();
  EXPECT_TRUE(orm->GetShowButtons());
  EXPECT_FALSE(orm->GetEmbedBarcodeImages());
  EXPECT_EQ(orm->GetPrintType(), QDPrint);
}

TEST(HTMLDisplayParams, StandardDisplayOverridesThreeReadsWhileSet) {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetAbnormalFlagDisplay(TAbnormalFlagDisplay::afSeparateColumn);
  params->SetAbnormalFlagMode(TAbnormalFlagMode::afmDefault);
  // The override works when values are read and leaves the stored ones alone. Both settings above
  // come back unchanged once it is switched off.
  params->SetAPUTSDisplay(true);
  EXPECT_EQ(params->GetAbnormalFlagDisplay(), TAbnormalFlagDisplay::afNextToValueColumn);
  EXPECT_EQ(params->GetAbnormalFlagMode(), TAbnormalFlagMode::afmHighLowOnly);
  EXPECT_EQ(params->GetResultColumnOrder(),
            (TResultColumnOrder{TResultColumn::rcReference, TResultColumn::rcUnits}));
  // Stored although the override is hiding it. The new order shows up after the switch below, so a
  // setter called in the meantime is not lost.
  params->SetResultColumnOrder({TResultColumn::rcUnits});
  params->SetAPUTSDisplay(false);
  EXPECT_EQ(params->GetAbnormalFlagDisplay(), TAbnormalFlagDisplay::afSeparateColumn);
  EXPECT_EQ(params->GetAbnormalFlagMode(), TAbnormalFlagMode::afmDefault);
  EXPECT_EQ(params->GetResultColumnOrder(), (TResultColumnOrder{TResultColumn::rcUnits}));
}

TEST(HTMLDisplayParams, ScalingBestPracticeAndReportIdentifier) {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  EXPECT_EQ(params->ScalePixels(850), 850);
  // Multiplies before dividing, so whole numbers keep the half: 850 * 3 = 2550, and 2550 / 2 =
  // 1275. Without a function, as above, the pixels come back as they are.
  params->SetPixelScalingFunc([](std::int32_t pixels) { return pixels * 3 / 2; });
  EXPECT_EQ(params->ScalePixels(850), 1275);

  // This setter reaches beyond its own flag: after false is passed, EmbedImgSrcData reads true.
  params->SetForBestPractice(false);
  EXPECT_FALSE(params->GetForBestPractice());
  EXPECT_TRUE(params->GetEmbedImgSrcData());

  // The parameters keep one identifier object for good. SetReportID copies the fields into it, so
  // the pointer stays the same, later changes to the given object do not show, and null empties
  // the fields instead of dropping the object.
  TRef<IHL7EI> own = params->GetReportID();
  TRef<IHL7EI> given = MakeRef<TDefaultEI>("R1", "LAB", "1.2.3", "ISO");
  params->SetReportID(given);
  EXPECT_EQ(params->GetReportID().get(), own.get());
  EXPECT_EQ(own->GetEntityIdentifier(), "R1");
  EXPECT_EQ(own->GetNameSpaceID(), "LAB");
  EXPECT_EQ(own->GetUniversalIDType(), "ISO");
  given->SetEntityIdentifier("changed later");
  EXPECT_EQ(own->GetEntityIdentifier(), "R1");
  params->SetReportID(nullptr);
  EXPECT_EQ(own->GetEntityIdentifier(), "");
  EXPECT_EQ(own->GetNameSpaceID(), "");
}

// A stream that counts how many of its kind are alive.
class TCountedImageStream : public TMemoryStream {
 public:
  TCountedImageStream() { ++Alive; }
  // Overrides a virtual destructor, so the count also goes down when a stream is deleted through a
  // TStream pointer.
  ~TCountedImageStream() override { --Alive; }
  static inline int Alive = 0;
};

TEST(HTMLDisplayParams, OwnImagesAreFreedAndACallersListIsLeftAlone) {
  // The counter is static and outlives a test, so it starts from zero here.
  TCountedImageStream::Alive = 0;
  TStringList callers;
  callers.AddObject("caller.png", new TCountedImageStream());
  {
    TRef<THtmlDisplayParams> params = MakeRef<THtmlDisplayParams>();
    EXPECT_TRUE(params->OwnsImageObjects());
    params->GetImages()->AddObject("own.png", new TCountedImageStream());
    EXPECT_EQ(TCountedImageStream::Alive, 2);
    // Taking a caller's list frees the own list together with its stream, so the count falls from
    // 2 to 1. From then on the parameters own no images, and their end leaves the caller's stream
    // alive.
    params->SetImages(&callers);
    EXPECT_EQ(TCountedImageStream::Alive, 1);  // the own list went with its stream
    EXPECT_FALSE(params->OwnsImageObjects());
    params->SetImages(&callers);
    EXPECT_EQ(params->GetImages(), &callers);
  }
  EXPECT_EQ(TCountedImageStream::Alive, 1);
  ASSERT_EQ(callers.Count(), 1);
  // The caller's list does not free its objects, so the test deletes the stream itself. The final
  // count of 0 depends on this.
  delete static_cast<TStream*>(callers.Objects(0));
  {
    TRef<THtmlDisplayParams> params = MakeRef<THtmlDisplayParams>();
    params->GetImages()->AddObject("own.png", new TCountedImageStream());
    // Must change nothing. Releasing the old list before taking the new one would leave the
    // parameters holding a freed list, as both are the same.
    params->SetImages(params->GetImages());  // the list already held: nothing released
    EXPECT_TRUE(params->OwnsImageObjects());
    EXPECT_EQ(TCountedImageStream::Alive, 1);
  }
  EXPECT_EQ(TCountedImageStream::Alive, 0);
}

TRef<IDisplaySegmentType> SegmentOf(TDisplaySegmentType kind, std::int32_t index) {
  return MakeRef<TDisplaySegmentTypeData>(DisplaySegmentTypeToStr(kind),
                                          DisplaySegmentTypeToCaption(kind), index, true);
}

std::string ListNames(const TRef<IDisplaySegmentTypeList>& list) {
  std::string names;
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    names += (index ? "," : "") + list->GetDisplaySegmentType(index)->GetName();
  }
  return names;
}

TEST(DisplayKinds, AtomicEntriesGoFirstAndTheFirstIsTheDefaultChoice) {
  TRef<IDisplaySegmentTypeList> list = MakeRef<TDisplaySegmentTypeList>();
  EXPECT_EQ(list->ActiveDisplaySegmentType(), nullptr);
  // Add returns the position where the entry landed. PDF and RTF are appended at 0 and 1, while
  // the atomic entry below is put at 0 and pushes both back.
  EXPECT_EQ(list->Add(SegmentOf(TDisplaySegmentType::dstPDF, 3)), 0);
  EXPECT_EQ(list->Add(SegmentOf(TDisplaySegmentType::dstRTF, 4)), 1);
  TRef<IDisplaySegmentType> atomic =
      MakeRef<TDisplaySegmentTypeData>(TDisplaySegmentType::dstAtomic);
  EXPECT_TRUE(atomic->GetIsAtomic());
  EXPECT_TRUE(atomic->GetContainsContent());
  EXPECT_EQ(atomic->GetDisplayName(), "Basic");
  EXPECT_EQ(list->Add(atomic), 0);
  EXPECT_EQ(ListNames(list), "ATOMIC,PDF,RTF");
  // No entry is marked yet, so the first one counts as active. A mark set with SetActive, as on
  // RTF below, wins over that position.
  EXPECT_EQ(list->ActiveDisplaySegmentType().get(), atomic.get());
  list->GetDisplaySegmentType(2)->SetActive(true);
  EXPECT_EQ(list->ActiveDisplaySegmentType()->GetDisplayType(), TDisplaySegmentType::dstRTF);
  // Takes the entry out and puts it in at the target position, with the others closing up. Moving
  // 2 to 0 and then 0 to 2 restores the order.
  list->Move(2, 0);
  EXPECT_EQ(ListNames(list), "RTF,ATOMIC,PDF");
  list->Move(0, 2);
  EXPECT_EQ(ListNames(list), "ATOMIC,PDF,RTF");
  EXPECT_THROW(list->GetDisplaySegmentType(3), EListError);
  EXPECT_THROW(list->GetDisplaySegmentType(-1), EListError);
}

TEST(DisplayKinds, ContainerAppendsOnlyAtItsCount) {
  TRef<IDisplaySegmentTypeListContainer> container = MakeRef<TDisplaySegmentTypeListContainer>();
  // With a count of 0, list 2 would leave a gap, so the request raises and adds nothing. Number 0
  // equals the count and creates a list; asking for it again returns the same object.
  ExpectRaises<EListError>([&] { container->GetDisplaySegmentTypeList(2); },
                           "List index out of bounds (2)");
  EXPECT_EQ(container->GetCount(), 0);
  TRef<IDisplaySegmentTypeList> first = container->GetDisplaySegmentTypeList(0);
  EXPECT_EQ(first->GetCount(), 0);
  EXPECT_EQ(container->GetCount(), 1);
  EXPECT_EQ(container->GetDisplaySegmentTypeList(0).get(), first.get());
  container->Clear();
  EXPECT_EQ(container->GetCount(), 0);
}

TEST(HTMLDisplayParams, RowClassAndTableBorder) {
  TRef<IOBXDisplayParams> obx = MakeRef<TOBXDisplayParams>();
  // Only "odd" turns into "even". Any other text here, empty or unknown, goes to "odd", so a row
  // class that was never set still starts the alternation.
  const char* const toggles[][2] = {{"odd", "even"}, {"even", "odd"}, {"", "odd"}, {"x", "odd"}};
  for (const auto& toggle : toggles) {
    obx->SetRowclass(toggle[0]);
    obx->ToggleRowClass();
    EXPECT_EQ(obx->GetRowclass(), toggle[1]) << toggle[0];
  }
  obx->SetStartHeaderIndex(3);
  EXPECT_TRUE(obx->NeedHeader(3));
  EXPECT_FALSE(obx->NeedHeader(2));

  EXPECT_EQ(DefaultTableBorder(), "0");
}

class DisplayParamsWithRegistrar : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TEST_F(DisplayParamsWithRegistrar, SenderResolverNamesTheFacility) {
  TRef<TSenderResolverBasic> sender = MakeRef<TSenderResolverBasic>();
  EXPECT_EQ(sender->GetImgSrc(), "");
  sender->LookupHD(MakeRef<TDefaultHD>("North Lab", "", ""));
  EXPECT_EQ(sender->GetImgSrcAlt(), "North Lab");
  // The website comes first and the image second. Both are plain strings, so swapped arguments
  // would compile.
  sender->SetSenderInfo("https://lab.example", "logo.png");
  EXPECT_EQ(sender->GetWebsiteURL(), "https://lab.example");
  EXPECT_EQ(sender->GetImgSrc(), "logo.png");
}

TEST_F(DisplayParamsWithRegistrar, SubtypeAndEncodingInLowerCase) {
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
      "OBR|1||F11|IMG^Images^L|||20260101\r"
      "OBX|1|ED|IMG^Image^L||^IM^JPEG^Base64^abc\r");
  // The cast gives an empty reference if the interface is not there, so it is asserted before use.
  TRef<IOBXSequence> sequence = Supports<IOBXSequence>(access->ORX(0, 0, 0));
  ASSERT_TRUE(sequence);
  // Places the sequence on the first segment, the one GetOBX then returns.
  sequence->SetOBXIndex(0);
  TRef<IHL7ED> ed = Supports<IHL7ED>(sequence->GetOBX()->GetObservation_Value(0));
  ASSERT_TRUE(ed);
  // The subtype JPEG and the encoding Base64 are put in lower case, while the data "abc" passes
  // through untouched.
  EXPECT_EQ(EDToImageDataURI(ed), "data:image/jpeg;base64,abc");
}

}  // namespace
}  // namespace halyard
