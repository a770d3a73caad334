// ER7 text parsed, read and written at random positions, and assembled: the assembly of an
// unchanged message parses back to the same assembly, and nothing grows far beyond the input.
// Reads and counts of the received text agree with those of the same segments made trees, a read
// as a view agrees with a read as a string, every value of a segment read in one call agrees with
// the cursor walk of it, a copy of the segment list assembles the same, a segment copied as its
// line reads and assembles as its copy through the text, and components written into a received
// line assemble as the same writes through the cursor.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "hl7/er7/HL7Decoder.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool readDelimitors = input.ConsumeBool();
  bool raw = input.ConsumeBool();
  bool rewritable = input.ConsumeBool();
  bool wordWrap = input.ConsumeBool();
  std::string value = fuzz::TakeText(input, 64);
  std::string text = input.ConsumeRemainingBytesAsString();
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(readDelimitors);
  message->SetWordwrapFT(wordWrap);
  try {
    message->SetHL7MessageString(text);
  } catch (const Exception&) {
    if (message->GetSegmentCount() != 0) __builtin_trap();
    return 0;
  }
  std::string assembled = message->GetHL7MessageString();
  if (assembled.size() > text.size() + message->GetSegmentCount()) __builtin_trap();
  auto again = MakeRef<THL7_Message>();
  again->SetReadDelimitors(readDelimitors);
  fuzz::Guarded([&] {
    again->SetHL7MessageString(assembled);
    if (again->GetHL7MessageString() != assembled) __builtin_trap();
  });

  // The value at a position as a text, or the failure's message: the received text, its tree
  // and the view must give the same.
  auto readAt = [](THL7_Message& from, const THL7MessagePosition& position, bool asView) {
    try {
      from.RestorePosition(position);
      if (!asView) return from.GetHL7FieldText();
      std::string scratch;
      return std::string(from.HL7FieldView(scratch));
    } catch (const Exception& e) {
      return "failed: " + e.Message();
    }
  };
  auto tree = MakeRef<THL7_Message>();
  tree->SetReadDelimitors(readDelimitors);
  tree->SetWordwrapFT(wordWrap);
  tree->SetHL7MessageString(text);
  for (int s = 0; s < tree->GetSegmentCount(); ++s) tree->InternalSegmentList(s);
  int segments = message->GetSegmentCount();
  for (std::size_t step = 0; step < value.size() && step < 16; ++step) {
    unsigned char b = static_cast<unsigned char>(value[step]);
    THL7MessagePosition position{b % segments, (b >> 2) % 6, (b >> 3) % 3, (b >> 4) % 3,
                                 (b >> 6) % 3};
    message->SetRaw(b & 1);
    tree->SetRaw(b & 1);
    std::string fromText = readAt(*message, position, false);
    if (readAt(*message, position, true) != fromText) __builtin_trap();
    if (readAt(*tree, position, false) != fromText) __builtin_trap();
    // The counts the received text answers are the tree's.
    auto counts = [&](THL7_Message& from) {
      from.RestorePosition(position);
      return std::to_string(from.GetHL7RepeatCount()) + "." +
             std::to_string(from.GetHL7ComponentCount()) + "." +
             std::to_string(from.GetHL7SubComponentCount());
    };
    if (position.FieldIndex > 0 && counts(*message) != counts(*tree)) __builtin_trap();
  }
  // Every value of a segment read in one call is what the cursor walk with the counts reads,
  // from the received text and from the tree (or both fail alike).
  auto cursorWalk = [](THL7_Message& from, int index) {
    std::string values, scratch;
    try {
      from.RestorePosition({index, 1, 0, 0, 0});
      const int fields = from.Hl7FieldCount();
      const std::string name = from.GetSegmentName(index);
      const bool header = name == "MSH" || name == "FHS" || name == "BHS";
      for (int f = header ? 2 : 1; f <= fields; ++f) {
        from.RestorePosition({index, f, 0, 0, 0});
        for (int r = 1, repeats = std::max(from.GetHL7RepeatCount(), 1); r <= repeats; ++r) {
          from.RestorePosition({index, f, r, 0, 0});
          for (int c = 1, components = std::max(from.GetHL7ComponentCount(), 1); c <= components;
               ++c) {
            from.RestorePosition({index, f, r, c, 0});
            for (int u = 1, subs = std::max(from.GetHL7SubComponentCount(), 1); u <= subs; ++u) {
              from.RestorePosition({index, f, r, c, u});
              const std::string_view text = from.HL7FieldView(scratch);
              values += std::to_string(f) + "." + std::to_string(r) + "." + std::to_string(c) +
                        "." + std::to_string(u) + "=" + std::string(text) + "\n";
            }
          }
        }
      }
    } catch (const Exception& e) {
      return "failed: " + e.Message();
    }
    return values;
  };
  auto segmentValues = [](THL7_Message& from, int index) {
    std::string values;
    try {
      THL7Values read;
      from.ReadSegmentValues(index, read);
      for (const THL7Value& v : read)
        values += std::to_string(v.Field) + "." + std::to_string(v.Repeat) + "." +
                  std::to_string(v.Component) + "." + std::to_string(v.SubComponent) + "=" +
                  std::string(v.Text) + "\n";
    } catch (const Exception& e) {
      return "failed: " + e.Message();
    }
    return values;
  };
  message->SetRaw(raw);
  tree->SetRaw(raw);
  for (int s = 0; s < segments && s < 8; ++s) {
    const std::string walked = cursorWalk(*message, s);
    if (segmentValues(*message, s) != walked) __builtin_trap();
    if (segmentValues(*tree, s) != walked) __builtin_trap();
  }

  auto copy = MakeRef<THL7_Message>();
  copy->SetHL7Segments(message->GetHL7Segments());
  if (copy->GetHL7MessageString() != message->GetHL7MessageString()) __builtin_trap();

  // A segment copied as its line (where it is taken) reads and assembles as its copy through
  // the text, from the received lines and from the trees, into a message of the same separators.
  auto copiedSegment = [&](THL7_Message& from, int s, bool asLine) {
    auto into = MakeRef<THL7_Message>();
    into->SetReadDelimitors(readDelimitors);
    into->SetWordwrapFT(wordWrap);
    std::string outcome;
    try {
      into->SetHL7MessageString(text);
      const int at = into->AddSegment(from.GetSegmentName(s));
      if (!asLine || !into->CopySegmentLine(at, from, s)) {
        std::string line = from.GetHL7SegmentString(s);
        if (line.size() <= 3) line.clear();
        into->SetHL7SegmentString(at, line);
      }
      outcome = into->GetHL7SegmentString(at) + "\n" + cursorWalk(*into, at) +
                segmentValues(*into, at) + into->GetHL7MessageString();
    } catch (const Exception& e) {
      outcome += "failed: " + e.Message();
    }
    return outcome;
  };
  for (int s = 0; s < segments && s < 8; ++s)
    for (THL7_Message* from : {message.get(), tree.get()}) {
      const std::string throughText = copiedSegment(*from, s, false);
      if (copiedSegment(*from, s, true) != throughText) __builtin_trap();
    }

  // Components written into a received line give what the writes through the cursor give
  // (which make the line a tree): three values cut from the fuzzed one, plain letters when its
  // first byte says so.
  std::string components[3];
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool letters = !value.empty() && (value[0] & 1);
    components[i % 3] += letters ? static_cast<char>('A' + value[i] % 3) : value[i];
    if (letters && (value[i] & 6) == 6) components[i % 3].clear();
  }
  for (int s = 0; s < segments && s < 4; ++s) {
    const int field =
        1 + static_cast<unsigned char>(value.empty() ? 0 : value[s % value.size()]) % 5;
    auto written = [&](bool asText) {
      auto into = MakeRef<THL7_Message>();
      into->SetReadDelimitors(readDelimitors);
      into->SetWordwrapFT(wordWrap);
      into->SetHL7MessageString(text);
      into->SetRaw(raw);
      into->SetRewritable(rewritable);
      std::string outcome;
      try {
        if (!asText ||
            !into->SetComponentsAsText(s, field, {components[0], components[1], components[2]}))
          for (int c = 0; c < 3; ++c) {
            const THL7MessagePosition at{s, field, 0, c + 1, 0};
            into->ClearFieldPosition();
            into->RestorePosition(at);
            if (into->GetHL7FieldText() == components[c]) continue;
            if (components[c].empty() && !into->GetRewritable()) continue;
            into->ClearFieldPosition();
            into->RestorePosition(at);
            into->SetHL7FieldText(components[c]);
          }
        outcome = into->GetHL7MessageString();
        // Read and counted as the tree reads and counts.
        for (int f = 1; f <= 6; ++f)
          for (int c = 0; c <= 3; ++c) {
            into->RestorePosition({s, f, 0, c, 0});
            outcome += "|" + std::to_string(into->GetHL7ComponentCount()) + "/" +
                       std::to_string(into->GetHL7RepeatCount());
            fuzz::Guarded([&] { outcome += into->GetHL7FieldText(); });
          }
        into->RestorePosition({s, 1, 0, 0, 0});
        outcome += "/" + std::to_string(into->Hl7FieldCount());
      } catch (const Exception& e) {
        outcome = "failed: " + e.Message();
      }
      return outcome;
    };
    if (written(true) != written(false)) __builtin_trap();
  }

  message->SetRaw(raw);
  message->SetRewritable(rewritable);
  for (std::size_t step = 0; step < value.size() && step < 16; ++step) {
    unsigned char b = static_cast<unsigned char>(value[step]);
    int segment = b % segments;
    int field = (b >> 2) % 6;
    int repeat = (b >> 3) % 3;
    int component = (b >> 4) % 3;
    int subComponent = (b >> 6) % 3;
    fuzz::Guarded([&] {
      message->RestorePosition({segment, field, repeat, component, subComponent});
      message->GetHL7FieldText();
      message->GetHL7RepeatCount();
      message->GetHL7ComponentCount();
      message->GetHL7SubComponentCount();
      if (b & 1) message->SetHL7FieldText(value.substr(step));
      if ((b & 7) == 7) message->DeleteRepeat(segment, field, repeat);
      if ((b & 15) == 14) message->SwapField(segment, field, field + 1);
    });
  }
  fuzz::Guarded([&] { message->GetHL7MessageString(); });
  return 0;
}
