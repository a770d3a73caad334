// A text document's blocks and fragments read straight from its piece table, in document order.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <string>
#include <string_view>

class QTextDocument;
QT_FORWARD_DECLARE_CLASS(QTextDocumentPrivate)

namespace halyard {

// Walks the blocks and, apart, the fragments of a document from its start. The public API reaches
// a block's fragments only through a search of the whole document per block (QTextBlock::begin,
// QTextFragment::position), which makes a walk of a long document cost many times its reading;
// the piece table behind it is read here through Qt's private GUI headers, one step per item.
// The document must not change while a walk runs.
class TTextPieces {
 public:
  // Text of one character format, in one piece of the document's buffer. A block's fragments are
  // followed by its separator's, a fragment of its own; fragments next to each other may share a
  // format, their text far apart in the buffer once the document was edited.
  struct TFragment {
    const char16_t* Text = nullptr;
    qsizetype Length = 0;
    int Format = -1;  // the character format's index in QTextDocument::allFormats()
  };
  struct TBlock {
    qsizetype Length = 0;  // its characters, its separator included
    int Format = -1;       // the block format's index in QTextDocument::allFormats()
  };

  explicit TTextPieces(const QTextDocument& document);

  // The next block or fragment; false past the last.
  bool NextBlock(TBlock& block);
  bool NextFragment(TFragment& fragment);

 private:
  const QTextDocumentPrivate* FDocument;
  QString FBuffer;  // the document's buffer, held while its text is pointed into
  std::uint32_t FBlock;
  std::uint32_t FFragment;
};

// A document's blocks, each as the runs QTextBlock's iterator gives of it: fragments next to each
// other in one character format are one run, its text gathered where the buffer holds it apart.
// Read every block's runs, or leave them: the next block starts after them either way.
class TTextBlockRuns {
 public:
  struct TRun {
    std::u16string_view Text;  // valid until the next run is read
    int Format = -1;           // the character format's index in QTextDocument::allFormats()
  };

  explicit TTextBlockRuns(const QTextDocument& document) : FPieces(document) {}

  // The next block; false past the last, or when the walk failed.
  bool NextBlock(TTextPieces::TBlock& block);
  // The next run of the block; false past its last, or when the walk failed.
  bool NextRun(TRun& run);
  // True when the document was not blocks of fragments each ended by its separator's fragment
  // (a fragment across a separator, text past the buffer, fragments past the last block).
  bool Failed() const { return FFailed; }

 private:
  bool Fail();

  TTextPieces FPieces;
  TTextPieces::TFragment FNext;  // the first fragment of the next run, when FReadAhead
  std::u16string FGathered;
  qsizetype FRemaining = 0;  // characters of the block before its separator not yet read
  bool FInBlock = false;
  bool FReadAhead = false;
  bool FFailed = false;
};

}  // namespace halyard
