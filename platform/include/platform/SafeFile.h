// Replacing a file whole. Every file the suite writes goes through these:
// the new content is written to a temporary created exclusively beside the
// target, flushed, and then takes the target's name in one rename, after
// which the folder is flushed. A reader sees the old file or the new one,
// never a part, and a failure at any step leaves the old file as it was.
//
// Paths are in the program's code page, as for the file functions.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace kq {
// The text between a target's name and the random part of its temporaries.
inline constexpr const char* kTemporaryInfix = ".~";

// Creates a fresh, empty temporary beside target named
// "<target><infix><pid>.<six letters or digits>", exclusively and without
// following a link at that name (mode 0666 less the umask). The pid is this
// process's: before it makes one, the call removes the temporaries of the
// same target (and those made beside them) whose process no longer exists,
// the leftovers of a writer that was killed; a live process's temporaries
// are never touched. Answers its path; when fd
// is not null the file stays open for reading and writing there (the caller
// closes it), otherwise it is closed. An empty answer is a failure, with the
// last error set (file-fault seam call "CreateTemporary").
std::string CreateTemporaryBeside(const std::string& target, const char* infix = kTemporaryInfix,
                                  int* fd = nullptr);

// Gives the finished temporary the target's name: an existing target's
// permission bits (and its group, where this process may set it) pass to
// the temporary, so that replacing a file never widens who may read it;
// then it flushes the data, renames
// it over the target (replace) or only where no file has that name (without
// replace an existing target fails with ERROR_FILE_EXISTS), then flushes the
// folder. A target that another program of the suite holds without sharing
// delete is refused with ERROR_SHARING_VIOLATION. On failure the temporary
// stays where it is for the caller to remove, and the last error says why
// (file-fault seam call "CommitTemporary").
bool CommitTemporary(const std::string& temp, const std::string& target, bool replace);

// True when name (a path or a bare file name) has the form of a temporary that
// CreateTemporaryBeside makes for target with infix.
bool IsTemporaryOf(const std::string& name, const std::string& target,
                   const char* infix = kTemporaryInfix);

// Removes a temporary that will not be committed.
void DiscardTemporary(const std::string& temp);

// From this call on, the temporaries of this process that are neither
// committed nor discarded are removed when SIGTERM or SIGINT arrives, after
// which the signal ends the process as it would have. They are kept in a
// fixed table the handler reads without locks or allocation; a temporary
// beyond its room is left for a later run to clean up.
void RemoveTemporariesOnSignals();
} // namespace kq
