#pragma once
// Putting files on disk so that a save either does all it says or changes
// nothing: every file is written whole to a temporary file beside its target
// (a fresh name no one can guess, created without following links), synced,
// read back, and only then renamed over the target.
//
// The target: a symbolic link is followed to the file it names, so the link
// stays a link (a dangling one gets the file it names). A folder, a pipe, a
// device or a socket is refused, never replaced by a regular file. A file
// that is replaced keeps its permissions, and its owner and group where the
// system allows; where it does not, the save is refused and says so.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tundrix {

// Writes one file. On failure the target is exactly as it was and no
// temporary file stays behind.
Status SaveFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Where a streamed save sends the file's bytes, piece by piece. False when
// the disk did not take them: the save fails, and the producer may stop.
using ByteSink = std::function<bool(std::string_view)>;

// SaveFileAtomically for a file made as it is written, with no whole copy in
// memory: `produce` sends the bytes in order to the sink it is given and
// says whether it could make the file (when not, the save fails with its
// reason and the target stays as it was). The file is read
// back as it was sent (compared by a digest of the bytes). `produce` is not
// called when the temporary file cannot be made.
Status SaveFileStreamed(const std::filesystem::path& target, const std::function<Status(const ByteSink&)>& produce);

struct FileToSave {
    std::filesystem::path path;
    std::string bytes;
};

// Writes several files as one: all are written to temporaries first and put
// in place only when every one of them was written. When putting one in
// place fails, those already put in place get their previous contents back
// (or are removed when they are new).
Status SaveFilesTogether(std::span<const FileToSave> files);

// The folders a command creates for its output, removed again (when still
// empty) unless the command keeps them: a failed command leaves no new
// folder behind.
class CreatedFolders {
public:
    CreatedFolders() = default;
    ~CreatedFolders();
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;

    // Creates the folder and any missing folder above it (it works too when
    // the folder exists already).
    Status Create(const std::filesystem::path& folder);
    // The command succeeded: the folders stay.
    void Keep() { created_.clear(); }

private:
    std::vector<std::filesystem::path> created_;  // outermost first
};

}  // namespace tundrix
