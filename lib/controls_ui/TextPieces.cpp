/*
 * Reads a document through two layers. The lower one steps through blocks and fragments as two
 * independent walks; the upper one uses block lengths to tell which fragments belong to which
 * block, and merges neighbours of one format. Any disagreement between the walks sets a failure
 * that stays set, so a caller has to check Failed() after the last block to tell an end from a
 * broken walk.
 */
#include "controls_ui/TextPieces.h"

#include <QTextDocument>

// Tied to the Qt the program is built with (Debian's qt6-base-private-dev matches its qt6-base).
#include <QtGui/private/qtextdocument_p.h>

namespace halyard {

TTextPieces::TTextPieces(const QTextDocument& document)
    : FDocument(QTextDocumentPrivate::get(&document)),
      FBuffer(FDocument->buffer()),
      FBlock(static_cast<std::uint32_t>(FDocument->blockMap().firstNode())),
      FFragment(static_cast<std::uint32_t>(FDocument->fragmentMap().firstNode())) {}

bool TTextPieces::NextBlock(TBlock& block) {
  // Node 0 is the map's null node, which marks the end.
  if (FBlock == 0) return false;
  const QTextDocumentPrivate::BlockMap& blocks = FDocument->blockMap();
  const QTextBlockData* data = blocks.fragment(FBlock);
  block.Length = static_cast<qsizetype>(data->size_array[0]);
  block.Format = data->format;
  FBlock = blocks.next(FBlock);
  return true;
}

bool TTextPieces::NextFragment(TFragment& fragment) {
  if (FFragment == 0) return false;
  const QTextDocumentPrivate::FragmentMap& fragments = FDocument->fragmentMap();
  const QTextFragmentData* data = fragments.fragment(FFragment);
  const auto position = static_cast<qsizetype>(data->stringPosition);
  const auto length = static_cast<qsizetype>(data->size_array[0]);
  // A piece the buffer does not hold ends the walk rather than being read.
  if (position < 0 || length > FBuffer.size() - position) return false;
  fragment.Text = reinterpret_cast<const char16_t*>(FBuffer.constData()) + position;
  fragment.Length = length;
  fragment.Format = data->format;
  FFragment = fragments.next(FFragment);
  return true;
}

bool TTextBlockRuns::Fail() {
  FFailed = true;
  return false;
}

bool TTextBlockRuns::NextBlock(TTextPieces::TBlock& block) {
  if (FFailed) return false;
  if (FInBlock) {
    TRun rest;
    // Runs the caller left unread are read off here, since the fragment walk must stand at this
    // block's separator before the next block starts.
    while (NextRun(rest)) {
    }
    if (FFailed) return false;
    // The separator, a fragment of its own.
    if (!FPieces.NextFragment(FNext) || FNext.Length != 1) return Fail();
  }
  FInBlock = FPieces.NextBlock(block);
  // A fragment left after the last block means that the two walks did not match.
  if (!FInBlock) return FPieces.NextFragment(FNext) ? Fail() : false;
  // "Hello" has length 6 and leaves 5; an empty block has length 1 and leaves 0, so it gives no
  // runs.
  FRemaining = block.Length - 1;
  if (FRemaining < 0) return Fail();
  return true;
}

bool TTextBlockRuns::NextRun(TRun& run) {
  if (FFailed || !FInBlock || FRemaining == 0) return false;
  if (!FReadAhead && !FPieces.NextFragment(FNext)) return Fail();
  FReadAhead = false;
  // A longer fragment would reach across the separator into the next block.
  if (FNext.Length > FRemaining) return Fail();
  run.Format = FNext.Format;
  run.Text = std::u16string_view(FNext.Text, static_cast<std::size_t>(FNext.Length));
  FRemaining -= FNext.Length;
  bool apart = false;
  while (FRemaining > 0) {
    if (!FPieces.NextFragment(FNext)) return Fail();
    // This fragment opens the next run. It is not yet taken off FRemaining; the next call does
    // that.
    if (FNext.Format != run.Format) {
      FReadAhead = true;
      break;
    }
    if (FNext.Length > FRemaining) return Fail();
    FRemaining -= FNext.Length;
    const std::u16string_view more(FNext.Text, static_cast<std::size_t>(FNext.Length));
    // Pieces that touch in the buffer only widen the view, without a copy. Once a gap is met, the
    // run so far is copied and later pieces are appended: "Hel" and "lo" stored apart become
    // "Hello" in FGathered.
    if (!apart && run.Text.data() + run.Text.size() == more.data()) {
      run.Text = std::u16string_view(run.Text.data(), run.Text.size() + more.size());
      continue;
    }
    if (!apart) FGathered.assign(run.Text);
    apart = true;
    FGathered.append(more);
  }
  // Set only now, because appending may move the string's storage.
  if (apart) run.Text = FGathered;
  return true;
}

}  // namespace halyard
