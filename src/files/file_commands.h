#pragma once
// The read and write sequences of the file commands, on a path the caller has
// already chosen: Open, Save / Save As of the project file and the open and
// save commands of the four single-kind files. Dialogs, captions, the beep and
// the refreshes after a read are the windows' work.
//
// Saving is all or nothing: the whole file is formed in memory, read back
// with the program's own reader, and put in place by one rename
// (files/safe_save.h), so a failed save (a folder that cannot be written, a
// full disk, a text that Shift-JIS cannot hold, a file that would not open
// again) leaves the old file as it was.

#include <filesystem>
#include <functional>
#include <string>

#include "files/file_result.h"
#include "files/point_file.h"
#include "geo/saved_range.h"
#include "survey/survey_data.h"

namespace tundrix {

// A file formed in memory and read back with the program's own reader, ready
// to be put on disk: its bytes, or why not when the writer failed or the
// reader would not take the result (a single-kind file with no placed record
// holds its header alone, which does not read back).
using FormedFile = Result<std::string>;
FormedFile FormProjectFile(const SurveyData& data, const SavedRange& view);
FormedFile FormAreaFile(const SavedRange& view);
FormedFile FormLineFile(const SurveyData& data);
// The layout follows the path's extension.
FormedFile FormPointFile(const std::filesystem::path& path, const SurveyData& data);
FormedFile FormTextFile(const SurveyData& data);
// Puts a formed file on disk in one safe step; a file that could not be
// formed fails with its reason and nothing is written.
FileResult SaveFormedFile(const std::filesystem::path& path, const FormedFile& formed);

// Open: the three collections and buffers start blank, then the header and the
// four sections are read in order up to the first that fails (the ones read
// keep what they read). A file that cannot be opened at all changes nothing.
// The caller runs UpdateViewDerived and refreshes the windows either way.
FileResult OpenProjectFile(const std::filesystem::path& path, SurveyData& data, SavedRange& view);
// Save and Save As. The point section is always in the full layout, whatever
// the name ends in, so that the file reads back.
FileResult SaveProjectFile(const std::filesystem::path& path, const SurveyData& data, const SavedRange& view);

// The caller runs UpdateViewDerived and redraws only when ok. A range the map
// cannot be bound to is refused and leaves the view as it was (readAreaFile).
FileResult OpenAreaFile(const std::filesystem::path& path, SavedRange& view);
FileResult SaveAreaFile(const std::filesystem::path& path, const SavedRange& view);
FileResult OpenLineFile(const std::filesystem::path& path, SurveyData& data);
FileResult SaveLineFile(const std::filesystem::path& path, const SurveyData& data);
// The layout follows the extension: ".csv" (any case) short, else full.
FileResult OpenPointFile(const std::filesystem::path& path, SurveyData& data);
FileResult SavePointFile(const std::filesystem::path& path, const SurveyData& data);
// OpenPointFile for a pass that only looks at the points: each is handed to
// `take` as it is read (scanPointSection) and none is kept; the labels go to
// `labels`. The same result.
FileResult ScanPointFile(const std::filesystem::path& path, ItemLabels& labels,
                         const std::function<void(const PointView&)>& take);
FileResult OpenTextFile(const std::filesystem::path& path, SurveyData& data);
FileResult SaveTextFile(const std::filesystem::path& path, const SurveyData& data);

// The text after the last "." of the path, or the whole path when there is none.
std::string FileExtension(const std::string& path);
// The file name after the last folder separator; a name longer than five
// characters loses its last four (the dot and a three-letter extension).
std::string FileBaseName(const std::string& path);

}  // namespace tundrix
