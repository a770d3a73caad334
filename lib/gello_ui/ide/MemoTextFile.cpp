// The memo text-file device: a 128-character output buffer whose flushes decode the bytes and
// append them to the component's text and editor.
#include "gello_ui/ide/MemoTextFile.h"

#include <algorithm>

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>

namespace halyard {

// The device behind a bound text-file variable: the run-time library's buffer of 128
// characters; overflow and sync are its write routine.
class TMemoTextFileVar::TDevice final : public std::streambuf {
 public:
  explicit TDevice(TMemoTextFileVar& file) : FFile(file) { setp(FBuffer.data(), FBuffer.data() + FBuffer.size()); }

  void Bind(TMemoTextfile* owner) { FOwner = owner; }
  TMemoTextfile* Owner() const { return FOwner; }

 protected:
  int_type overflow(int_type ch) override {
    Flush();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  int sync() override {
    Flush();
    return 0;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    // Long writes go through the buffer in pieces, as the run-time library writes them.
    std::streamsize done = 0;
    while (done < count) {
      if (pptr() == epptr()) Flush();
      const std::streamsize room = epptr() - pptr();
      const std::streamsize piece = std::min(room, count - done);
      traits_type::copy(pptr(), text + done, static_cast<std::size_t>(piece));
      pbump(static_cast<int>(piece));
      done += piece;
    }
    return done;
  }

 private:
  void Flush() {
    const std::ptrdiff_t used = pptr() - pbase();
    if (used <= 0) return;
    std::string bytes(pbase(), static_cast<std::size_t>(used));
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    // Written while the file is not open for output, the text goes nowhere.
    if (FOwner && FFile.Mode() == TTextFileMode::fmOutput) FOwner->Write(bytes);
  }

  TMemoTextFileVar& FFile;
  TMemoTextfile* FOwner = nullptr;
  std::array<char, kMemoTextFileBufferSize> FBuffer{};
};

TMemoTextFileVar::TMemoTextFileVar() : FDevice(std::make_unique<TDevice>(*this)), FStream(FDevice.get()) {}

TMemoTextFileVar::~TMemoTextFileVar() {
  Close();
  if (TMemoTextfile* owner = FDevice->Owner()) owner->Unbind(this);
}

std::streambuf* TMemoTextFileVar::Buffer() { return FDevice.get(); }

int TMemoTextFileVar::Rewrite() {
  if (!FDevice->Owner()) return kMemoTextFileOpenError;
  FMode = TTextFileMode::fmOutput;
  FStream.clear();
  return 0;
}

int TMemoTextFileVar::Reset() {
  FMode = TTextFileMode::fmClosed;
  return kMemoTextFileOpenError;
}

int TMemoTextFileVar::Append() {
  FMode = TTextFileMode::fmClosed;
  return kMemoTextFileOpenError;
}

void TMemoTextFileVar::Close() {
  if (FMode == TTextFileMode::fmOutput) FDevice->pubsync();
  FMode = TTextFileMode::fmClosed;
}

TMemoTextfile::TMemoTextfile(TComponent* owner) : TComponent(owner) {}

TMemoTextfile::~TMemoTextfile() {
  for (TMemoTextFileVar* file : FFiles) {
    file->Close();
    file->FDevice->Bind(nullptr);
  }
}

void TMemoTextfile::Unbind(TMemoTextFileVar* file) {
  FFiles.erase(std::remove(FFiles.begin(), FFiles.end(), file), FFiles.end());
}

std::string TMemoTextfile::Buffer() const {
  std::lock_guard lock(FLock);
  return FBuffer;
}

void TMemoTextfile::SetBuffer(const std::string& value) {
  std::lock_guard lock(FLock);
  FBuffer = value;
}

void TMemoTextfile::SetMemo(QPlainTextEdit* memo) { FMemo = memo; }

void TMemoTextfile::AssignText(TMemoTextFileVar& file) {
  file.Close();
  if (TMemoTextfile* previous = file.FDevice->Owner()) previous->Unbind(&file);
  file.FDevice->Bind(this);
  FFiles.push_back(&file);
  file.FMode = TTextFileMode::fmClosed;
  file.FName.clear();
}

void TMemoTextfile::Clear() {
  {
    std::lock_guard lock(FLock);
    FBuffer.clear();
    FPending.clear();
  }
  if (FMemo) FMemo->clear();
}

namespace {

// The length of `bytes` without a UTF-8 sequence cut off at its end.
std::size_t MemoCompleteUtf8(const std::string& bytes) {
  const std::size_t size = bytes.size();
  std::size_t start = size;
  // Back over at most three continuation bytes to the lead byte of the last sequence.
  for (std::size_t back = 0; back < 4 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[start - 1]);
    --start;
    if ((byte & 0xC0) != 0x80) {
      const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return size - start >= need ? size : start;
    }
  }
  return size;
}

}  // namespace

void TMemoTextfile::Write(const std::string& bytes) {
  std::string text;
  {
    std::lock_guard lock(FLock);
    // A character cut by the buffer's end waits for the rest of its bytes.
    FPending += bytes;
    const std::size_t complete = MemoCompleteUtf8(FPending);
    text = FPending.substr(0, complete);
    FPending.erase(0, complete);
    FBuffer += text;
  }
  if (text.empty()) return;
  QPlainTextEdit* memo = FMemo.data();
  if (!memo) return;
  if (QThread::currentThread() == memo->thread()) {
    AppendToMemo(text);
  } else {
    QPointer<QPlainTextEdit> guarded(memo);
    QMetaObject::invokeMethod(memo, [guarded, text] {
      if (!guarded) return;
      QTextCursor cursor(guarded->document());
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }, Qt::QueuedConnection);
  }
}

void TMemoTextfile::AppendToMemo(const std::string& text) {
  QPlainTextEdit* memo = FMemo.data();
  // Only the new text is added: the editor's text stays equal to Buffer without being rebuilt.
  QTextCursor cursor(memo->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (QScrollBar* bar = memo->verticalScrollBar()) bar->setValue(bar->maximum());
}

TStreamRedirect::TStreamRedirect(std::ostream& stream, TMemoTextFileVar& file)
    : FStream(stream), FPrevious(stream.rdbuf(file.Buffer())) {}

TStreamRedirect::~TStreamRedirect() {
  FStream.flush();
  FStream.rdbuf(FPrevious);
}

}  // namespace halyard
