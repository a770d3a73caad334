// The page base: result keys, images by name (case, replacement, graphics, copies of other
// streams, the shared button images behind them), hints, the two actions every page answers,
// the fallback text, the failure a host shows, and the print set-up from the settings.
#include "html/pages/UHTMLPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "html/style/UDisplayImages.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/pages/UPrintMarginSettings.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "XML/ebDOMObjects.h"

namespace halyard {
namespace {

// A memory stream that notes when it is freed.
class TNotingPageStream : public TStringStream {
 public:
  // The flag has to outlive the page as well as the test, which is why the tests take it from
  // FreedFlag and not from a local variable.
  TNotingPageStream(std::string_view text, bool& freed) : TStringStream(text), FFreed(freed) {}
  ~TNotingPageStream() override { FFreed = true; }

 private:
  bool& FFreed;
};

// A stream that is no memory stream: reads a text, notes when it is freed.
class TForeignPageStream : public TStream {
 public:
  TForeignPageStream(std::string text, bool& freed) : FText(std::move(text)), FFreed(freed) {}
  ~TForeignPageStream() override { FFreed = true; }
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t size = static_cast<std::int64_t>(FText.size());
    // The count is capped at what is left of the text: at position 2 of "abc" a request for 10
    // bytes gives 1, and the next one gives 0, which tells a reader that the end is reached.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size - FPosition));
    FText.copy(static_cast<char*>(buffer), static_cast<std::size_t>(n),
               static_cast<std::size_t>(FPosition));
    FPosition += n;
    return n;
  }
  // The stream is read-only; it takes no bytes and reports that none were written.
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    // The origin that is neither the beginning nor the current position counts from the end, so an
    // offset of 0 there returns the size of the text.
    const std::int64_t base = origin == soBeginning ? 0
                              : origin == soCurrent ? FPosition
                                                    : static_cast<std::int64_t>(FText.size());
    FPosition = base + offset;
    return FPosition;
  }

 private:
  std::string FText;
  std::int64_t FPosition = 0;
  bool& FFreed;
};

// A picture that encodes as its name and counts its encodings.
class TNamedPageGraphic : public TPageGraphic {
 public:
  explicit TNamedPageGraphic(std::string bytes) : FBytes(std::move(bytes)) {}
  // The bytes are written without any header, so a test can compare an encoded image directly with
  // the text the graphic was made from.
  void SaveToStream(TStream& stream) const override {
    stream.WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
  }
  std::string FBytes;
};

// Notes what it was asked to draw.
class TNotingPageBitmap : public TPageBitmap {
 public:
  void DrawGraphic(const TPageGraphic& graphic) override {
    // The cast is unchecked and holds only because the tests here store no other kind of graphic
    // than TNamedPageGraphic.
    Drawn.push_back("graphic:" + static_cast<const TNamedPageGraphic&>(graphic).FBytes);
  }
  void DrawStream(TStream& stream) override {
    // Only the bytes from the current position to the end are taken, so the recorded text also
    // shows where the stream stood when it was handed over.
    std::string bytes(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    Drawn.push_back("stream:" + bytes);
  }
  std::vector<std::string> Drawn;
};

// A page that raises while rendering.
class TFailingPage : public THTMLPage {
 public:
  explicit TFailingPage(bool standardException) : FStandardException(standardException) {}
  // The flag chooses between an exception of the standard library and one of the program's own,
  // because the two are logged in different forms.
  std::string GetHTML(int, int) override {
    if (FStandardException) throw std::runtime_error("layout ran out of room");
    throw EListError("List index out of bounds (3)");
  }

 private:
  bool FStandardException;
};

TRef<IHTMLPageEvent> LinkEvent(const std::string& link) {
  return MakeRef<THTMLPageEvent>(nullptr, nullptr, link);
}

std::string StreamBytes(TStream* stream) {
  // The cast gives null both for a stream of another class and for a null stream, so either shows
  // up as a failed comparison with a readable text, not as a crash.
  auto* memory = dynamic_cast<TMemoryStream*>(stream);
  return memory ? StreamText(*memory) : std::string("(not a memory stream)");
}

class HTMLPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterConfig();
    TTestServices services;
    // The log and the storage are members of the fixture, so a test can read back what the page
    // logged or saved.
    services.Log = Log;
    services.GlobalStorage = Settings;
    StartTestFramework(services);
  }
  void TearDown() override {
    // The configuration is released first, while the services it was started with are still
    // running.
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // A flag a stream the page keeps sets when it is freed: it outlives the page, which the fixture
  // frees after the test's own variables are gone.
  bool& FreedFlag() { return FreedFlags.emplace_back(false); }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  // A deque keeps references to its elements valid when it grows at the end, and unlike
  // vector<bool> it holds real bool objects. It has to stay above Page: members are destroyed in
  // reverse order, so the page frees its streams while the flags still exist.
  std::deque<bool> FreedFlags;
  TRef<THTMLPage> Page = MakeRef<THTMLPage>();
};

TEST_F(HTMLPageTest, ResultKeysBelowTenMeanNoResult) {
  struct Case {
    std::int32_t given;
    std::int32_t stored;
  };
  // The sign is dropped before the limit is applied: -25 is stored as 25, while 9 and -9 both fall
  // below ten and become -1. The pair 10 and -10 marks the smallest key that is kept.
  const Case cases[] = {{-25, 25}, {9, -1},  {-9, -1},     {10, 10},
                        {-10, 10}, {0, -1},  {INT_MAX, INT_MAX},
                        // Its absolute value does not fit; no key can be that large.
                        {INT_MIN, -1}};
  EXPECT_EQ(Page->GetORXKey(), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Page->SetORXKey(c.given);
    EXPECT_EQ(Page->GetORXKey(), c.stored);
    // The location key follows the result key in each case, including -1 for no result.
    EXPECT_EQ(Page->GetLocationKey(), c.stored);
  }
}

TEST_F(HTMLPageTest, AnImageUnderANameInOtherCaseReplacesTheEntryAndFreesItsObject) {
  bool& firstFreed = FreedFlag();
  bool& secondFreed = FreedFlag();
  Page->AddImage("Chart.PNG", std::make_unique<TNotingPageStream>("first", firstFreed));
  Page->AddImage("other.png", std::make_unique<TStringStream>("other"));
  // This add replaces the object at index 0 and leaves the entry's position and first spelling
  // alone, so the list still has two entries and reads "Chart.PNG".
  Page->AddImage("chart.png", std::make_unique<TNotingPageStream>("second", secondFreed));

  EXPECT_TRUE(firstFreed);
  EXPECT_FALSE(secondFreed);
  TPageImages& images = Page->GetImages();
  ASSERT_EQ(images.Count(), 2);
  EXPECT_EQ(images.Name(0), "Chart.PNG");
  EXPECT_EQ(images.IndexOf("CHART.png"), 0);
  EXPECT_EQ(StreamBytes(Page->GetImageStream("CHART.PNG")), "second");

  // A graphic under the same name replaces the stream, too.
  Page->AddImage("CHART.png", std::make_unique<TNamedPageGraphic>("drawn"));
  EXPECT_TRUE(secondFreed);
  EXPECT_EQ(images.Count(), 2);
  // An entry holds either a stream or a graphic, so storing the graphic leaves the stream null.
  EXPECT_EQ(images.Stream(0), nullptr);
  EXPECT_NE(images.Graphic(0), nullptr);
}

TEST_F(HTMLPageTest, GraphicsAreEncodedIntoOnePageStreamAndStreamsComeBackAsStored) {
  auto stored = std::make_unique<TStringStream>("stored bytes");
  // The plain pointer is taken before the move and stays usable afterwards, because the page then
  // owns the same object.
  TStream* storedStream = stored.get();
  // A position other than 0 shows that GetImageStream gives back the stored stream itself without
  // rewinding it.
  storedStream->SetPosition(3);
  Page->AddImage("stream.png", std::move(stored));
  Page->AddImage("one.png", std::make_unique<TNamedPageGraphic>("ONE"));
  Page->AddImage("two.png", std::make_unique<TNamedPageGraphic>("TWO"));

  EXPECT_EQ(Page->GetImageStream("stream.png"), storedStream);
  EXPECT_EQ(storedStream->Position(), 3);
  // A graphic has no stream of its own: it is encoded into one that the page owns, and that is
  // handed out at position 0. The pointer must not be used after the next graphic is requested, so
  // its bytes are compared before that.
  TStream* one = Page->GetImageStream("one.png");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Position(), 0);
  EXPECT_EQ(StreamBytes(one), "ONE");
  // The next encoding replaces the page's stream.
  TMemoryStream* two = Page->GetImageMemoryStream("two.png");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(StreamText(*two), "TWO");
}

TEST_F(HTMLPageTest, ClearGraphsEmptiesTheImagesAndTheButtonImagesAnswerAgain) {
  // The shared image is fetched first, so that its address can later prove which source answered.
  TMemoryStream* button = DisplayImages()->ButtonImage("Save_as.gif");
  ASSERT_NE(button, nullptr);
  bool& freed = FreedFlag();
  Page->AddImage("SAVE_AS.GIF", std::make_unique<TNotingPageStream>("page's own", freed));
  Page->AddImage("graph.jpeg", std::make_unique<TNamedPageGraphic>("graph"));
  // The page's own images are searched before the button images, and letter case does not matter
  // in either.
  EXPECT_EQ(StreamBytes(Page->GetImageStream("save_as.gif")), "page's own");

  // The action is recognised whatever its letter case, and the additional hint parameter does not
  // disturb it.
  TRef<IHTMLPageEvent> event = LinkEvent("action=clearGRAPHS&hint=Clear");
  bool handled = false;
  Page->HandleLink(event, handled);

  EXPECT_TRUE(handled);
  EXPECT_TRUE(event->GetNavigation()->GetRefresh());
  EXPECT_TRUE(freed);
  EXPECT_EQ(Page->GetImages().Count(), 0);
  // With the page's own entry gone, the same name falls through to the shared button image, the
  // very object fetched at the start. The graph is in neither place and gives null.
  EXPECT_EQ(Page->GetImageStream("save_as.gif"), button);
  EXPECT_EQ(Page->GetImageStream("graph.jpeg"), nullptr);
}

TEST_F(HTMLPageTest, LinksThePageDoesNotOwnAreLeftToTheHost) {
  struct Case {
    const char* link;
    bool handled;
    const char* activeDisplayTypes;
  };
  // The order of the parameters does not matter, and a missing display_type sets the types to an
  // empty text instead of keeping "before". In the web address the action comes after a "?", and
  // the link is left alone.
  const Case cases[] = {
      {"action=CHANGE_DISPLAY_TYPE&display_type=1,0&display_segment_type=PDF", true, "1,0"},
      {"display_type=2&action=change_display_type", true, "2"},
      {"action=CHANGE_DISPLAY_TYPE", true, ""},
      {"action=RETRIEVE_RESULT&display_type=3", false, "before"},
      {"http://example.org/?action=ClearGraphs", false, "before"},
      {"", false, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Page->SetActiveDisplayTypes("before");
    // The same name is used on each pass, so the count stays at 1 unless a link wrongly clears the
    // images.
    Page->AddImage("kept.png", std::make_unique<TStringStream>("kept"));
    TRef<IHTMLPageEvent> event = LinkEvent(c.link);
    // Starting from the opposite of the expected value shows that HandleLink sets the flag in both
    // directions and does not just leave it.
    bool handled = !c.handled;
    Page->HandleLink(event, handled);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(event->GetNavigation()->GetRefresh(), c.handled);
    EXPECT_EQ(Page->GetActiveDisplayTypes(), c.activeDisplayTypes);
    EXPECT_EQ(Page->GetImages().Count(), 1);
  }
}

TEST_F(HTMLPageTest, HintsComeFromTheHintParameterOrAnHTTPLinkItself) {
  struct Case {
    const char* link;
    const char* hint;
  };
  // A hint parameter comes first and is decoded, so %20 becomes a space. Only without one does a
  // web link serve as its own hint, with its letter case kept. The text "htt" is shorter than the
  // prefix and must give an empty hint.
  const Case cases[] = {
      {"action=RETRIEVE_RESULT&hint=Show%20the%20result", "Show the result"},
      {"action=RETRIEVE_RESULT&hint=", ""},
      {"action=RETRIEVE_RESULT", ""},
      {"HTTPS://Example.org/report", "HTTPS://Example.org/report"},
      {"http://example.org/page&hint=Open%20it", "Open it"},
      {"htt", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // The old text has to be overwritten even when there is no hint, or the host would go on
    // showing the previous one.
    std::string hint = "left from before";
    Page->GetHint(LinkEvent(c.link), hint);
    EXPECT_EQ(hint, c.hint);
  }
}

TEST_F(HTMLPageTest, TheBasePageShowsNoContentForAnySizeAndForPrinting) {
  // Zero, negative and very uneven sizes are included because the base page must not depend on the
  // size at all.
  const int sizes[][2] = {{0, 0}, {800, 600}, {-1, -1}, {20000, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    EXPECT_EQ(Page->GetHTML(size[0], size[1]), kNoContentHTML);
  }
  EXPECT_EQ(Page->GetPrintHTML("copies=2"), kNoContentHTML);
  // GetPrintHTML also stores its parameters in the page, where they can be read afterwards.
  EXPECT_EQ(Page->PrintingParams(), "copies=2");

  TRef<TStaticHTMLPage> fixed = MakeRef<TStaticHTMLPage>("<p>fixed</p>");
  EXPECT_EQ(fixed->GetHTML(640, 480), "<p>fixed</p>");
  EXPECT_EQ(fixed->GetPrintHTML(""), "<p>fixed</p>");
}

TEST_F(HTMLPageTest, APageThatRaisesShowsNoContentAndTheFailureIsLogged) {
  struct Case {
    bool standardException;
    const char* logged;
  };
  // The program's own exceptions are logged under their class name, those of the standard library
  // under the general word "Exception".
  const Case cases[] = {{false, "EListError: List index out of bounds (3)"},
                        {true, "Exception: layout ran out of room"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Clearing on each pass means that the two calls counted below come from this page alone, one
    // for the screen and one for printing.
    Log->Clear();
    TRef<TFailingPage> failing = MakeRef<TFailingPage>(c.standardException);
    EXPECT_EQ(RenderPageHTML(*failing, 600, 400), kNoContentHTML);
    EXPECT_EQ(RenderPagePrintHTML(*failing, "p"), kNoContentHTML);
    const std::vector<TLoggedCall> calls = Log->Calls();
    // This has to be an assertion that ends the test, because the next lines read the first
    // element.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Level, llError);
    EXPECT_EQ(calls[0].Value, c.logged);
  }
  TRef<TStaticHTMLPage> fixed = MakeRef<TStaticHTMLPage>("<p>fine</p>");
  Log->Clear();
  EXPECT_EQ(RenderPageHTML(*fixed, 600, 400), "<p>fine</p>");
  // A page that renders without raising leaves nothing in the log.
  EXPECT_TRUE(Log->Calls().empty());
}

TEST_F(HTMLPageTest, StreamsOfOtherClassesAreCopiedWholeIntoMemoryStreams) {
  // Past one copy block, and read from the start whatever the position.
  std::string big(2 * 1024 * 1024 + 17, '\0');
  // The pattern repeats after 251 bytes (0, 31, 62 and so on), and no power of two is a multiple
  // of 251. A block that is left out, repeated or misplaced during copying would therefore change
  // the content.
  for (std::size_t at = 0; at < big.size(); ++at) big[at] = static_cast<char>(at * 31 % 251);
  bool& foreignFreed = FreedFlag();
  auto foreign = std::make_unique<TForeignPageStream>(big, foreignFreed);
  // If the copy began at the current position, the first 1000 bytes would be missing.
  foreign->SetPosition(1000);
  Page->AddImageStream("big.bin", std::move(foreign));
  // Once the bytes are copied, the page has no more use for the foreign stream and frees it during
  // the call. A memory stream is taken over as the same object instead, as shown further down.
  EXPECT_TRUE(foreignFreed);
  TMemoryStream* copy = Page->GetImageMemoryStream("big.bin");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(StreamText(*copy), big);

  bool& memoryFreed = FreedFlag();
  auto memory = std::make_unique<TNotingPageStream>("as it is", memoryFreed);
  TStream* memoryStream = memory.get();
  Page->AddImageStream("kept.bin", std::move(memory));
  EXPECT_FALSE(memoryFreed);
  EXPECT_EQ(Page->GetImageStream("kept.bin"), memoryStream);

  ExpectRaisesPrefix<EAssertionFailed>([&] { Page->AddImageStream("none", nullptr); },
                                       "AddImageStream without a stream");
}

TEST_F(HTMLPageTest, ImagesThatCannotBeHandedOutRaise) {
  bool& freed = FreedFlag();
  // AddImage stores the stream as it is, whereas AddImageStream would turn it into a memory
  // stream; only this way can a foreign stream reach the cast that fails below.
  Page->AddImage("foreign.bin", std::make_unique<TForeignPageStream>("abc", freed));
  // The typed pointer selects the stream form of AddImage, and its null makes an entry that has a
  // name but no stream.
  Page->AddImage("empty.png", std::unique_ptr<TStream>());
  ExpectRaises<EInvalidCast>([&] { Page->GetImageMemoryStream("foreign.bin"); },
                             "Invalid class typecast");
  // The name exists, so the null stream behind it counts as an error, unlike the unknown name at
  // the end.
  ExpectRaisesPrefix<EAssertionFailed>([&] { Page->GetImageStream("EMPTY.PNG"); },
                                       kNilImageStream);
  // A name neither the page nor the button images have is null, not an error.
  EXPECT_EQ(Page->GetImageMemoryStream("no such image.png"), nullptr);
}

TEST_F(HTMLPageTest, DrawImageDrawsGraphicsAndStoredStreamsFromTheirStart) {
  Page->AddImage("Graphic.png", std::make_unique<TNamedPageGraphic>("G"));
  auto stream = std::make_unique<TStringStream>("encoded");
  // The whole word "encoded" is expected in spite of this position, so DrawImage has to rewind the
  // stream; without that the bitmap would note only "ded".
  stream->SetPosition(4);
  Page->AddImage("stream.png", std::move(stream));
  Page->AddImage("empty.png", std::unique_ptr<TStream>());
  TNotingPageBitmap bitmap;
  // The last two names draw nothing and raise nothing: DrawImage does not turn to the shared
  // button images, and it passes over an entry without a stream.
  for (const char* name : {"graphic.PNG", "stream.png", "Save_as.gif", "empty.png"})
    Page->DrawImage(name, bitmap);
  EXPECT_EQ(bitmap.Drawn, (std::vector<std::string>{"graphic:G", "stream:encoded"}));
}

TEST_F(HTMLPageTest, ThePageDescribesItselfAsDisplayingNoMessage) {
  TRef<IDisplayData> data = Page->GetDisplayData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->DisplayType(), THL7DisplayType::dtOther);
  EXPECT_FALSE(data->GetHavePID());
  EXPECT_FALSE(data->GetPID());
  EXPECT_FALSE(data->GetData());
  EXPECT_FALSE(data->HaveORXMessage());
  // Each call makes a new description. The first one is still held here, so its address cannot
  // have been reused for the second.
  EXPECT_NE(Page->GetDisplayData().get(), data.get());
  EXPECT_EQ(Page->GetDOM().get(), Page->GetDOM().get());
}

TEST_F(HTMLPageTest, PrintSettingsDefaultAndAreReadAnewOnEveryRequest) {
  TRef<IPrintMarginSettings> defaults = Page->GetPrintSettings();
  EXPECT_EQ(defaults->GetPrintmarginLeft(), 1.0);
  EXPECT_EQ(defaults->GetPrintMarginRight(), 1.0);
  EXPECT_EQ(defaults->GetPrintMarginTop(), 1.0);
  EXPECT_EQ(defaults->GetPrintMarginBottom(), 1.0);
  EXPECT_EQ(defaults->GetPrintScaling(), 1.25);
  EXPECT_FALSE(defaults->GetLandscape());
  EXPECT_TRUE(defaults->GetOverRideMargins());
  // Asking for the settings only reads: the defaults are not written to the storage.
  EXPECT_TRUE(Settings->Values().empty());

  // These values can be held exactly in binary, so they can be compared for equality after the way
  // through the storage.
  defaults->SetPrintmarginLeft(0.5);
  defaults->SetPrintMarginRight(0.75);
  defaults->SetPrintMarginTop(2.0);
  defaults->SetPrintMarginBottom(0.25);
  defaults->SetPrintScaling(1.5);
  defaults->SetLandscape(true);
  defaults->SetOverRideMargins(false);
  // The values have to be saved before the next request, because that makes a new object which
  // knows only what the storage holds.
  defaults->SaveSettings();

  TRef<IPrintMarginSettings> saved = Page->GetPrintSettings();
  EXPECT_NE(saved.get(), defaults.get());
  EXPECT_EQ(saved->GetPrintmarginLeft(), 0.5);
  EXPECT_EQ(saved->GetPrintMarginRight(), 0.75);
  EXPECT_EQ(saved->GetPrintMarginTop(), 2.0);
  EXPECT_EQ(saved->GetPrintMarginBottom(), 0.25);
  EXPECT_EQ(saved->GetPrintScaling(), 1.5);
  EXPECT_TRUE(saved->GetLandscape());
  EXPECT_FALSE(saved->GetOverRideMargins());
  // Numbers are stored as short text, so 2.0 becomes "2" without decimals.
  EXPECT_EQ(Settings->ReadString("PRINT SETUP", "MARGIN_TOP", ""), "2");
  // The seven entries are the four margins, the scaling, the orientation and the override flag.
  EXPECT_EQ(Settings->Values().size(), 7u);
}

TEST_F(HTMLPageTest, ErrorPagesNameTheExceptionAndEscapeItsMessage) {
  const std::string html = THTMLPage::ErrorHTML(EListError("No row <5> & more"));
  // The title holds only the class name, while the paragraph adds the message. There <, > and &
  // are escaped, so that the browser shows "<5>" as text and does not read it as a tag.
  EXPECT_NE(html.find("<title>EListError</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>Error - EListError: No row &lt;5&gt; &amp; more</p>"),
            std::string::npos)
      << html;
}

}  // namespace
}  // namespace halyard
