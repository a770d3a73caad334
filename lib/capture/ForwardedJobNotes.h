// The capture printer's word to the program about a job it passed on as it came (the program was
// not running, or did not answer): a note file a job in the folder "capture-notes" of the user's
// private socket folder, left by the backend as the job's user and taken by the program, which
// tells the person once it runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ebobj/PrintTargetServer.h"

namespace halyard {

// A folder keeps at most this many notes (later jobs leave none until the program takes them);
// each field of a note is cut to this many bytes, and a file larger than a note can be is no note.
inline constexpr std::size_t kMaxForwardedJobNotes = 20;
inline constexpr std::size_t kMaxForwardedJobNoteField = 200;
inline constexpr std::size_t kMaxForwardedJobNoteBytes = 3 * kMaxForwardedJobNoteField + 3;

// The notes folder, made when missing (mode 0700). Raises EOSError as LocalSocketFolder does.
std::string ForwardedJobNotesFolder();

// A field as a note keeps it: control characters become blanks, and it is cut to
// kMaxForwardedJobNoteField bytes on a whole UTF-8 character.
std::string ForwardedJobNoteField(const std::string& text);

// Leaves the note of one job (its fields as ForwardedJobNoteField keeps them); false with
// `error` when it cannot be written or the folder is full.
bool LeaveForwardedJobNote(const TForwardedPrintJob& job, std::string& error);

// The notes left, oldest first, each removed once read; a file that is no note is set aside
// beside itself (SetAsideUnreadableFile), never lost unread. None when there is no folder.
std::vector<TForwardedPrintJob> TakeForwardedJobNotes();

}  // namespace halyard
