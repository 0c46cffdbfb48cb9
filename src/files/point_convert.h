#pragma once
// A point file in the other layout (.pdt full, .csv short), formed point by
// point as the old file is read, none of the points kept: a file holds up to
// 32767 of them. The file commands' rule holds: the new file is formed in
// memory and read back as the program reads it before it may be saved, and
// here each line read back must give the point it was written from.

#include <filesystem>

#include "files/file_commands.h"

namespace tundrix {

struct ConvertedPointFile {
    FileResult read;    // the old file as it was read, with its remarks
    FormedFile formed;  // the new file, or why there is none
};

// Records without a position are not written, as the program does not write
// them. Fields are never quoted, so a comma in a label, a description or an
// item other than the last of a line would shift the fields when the new file
// is read: it is refused then. A file of no placed point is formed as the
// point file's save forms it (which refuses a header alone).
ConvertedPointFile FormConvertedPointFile(const std::filesystem::path& in, const std::filesystem::path& out);

}  // namespace tundrix
