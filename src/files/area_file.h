#pragma once
// The area file (".map") and the area section of the project file: the seven
// persistent fields of a SavedRange as eight lines, the first "GEOBASEDATA".

#include "files/read_fault.h"
#include "files/text_file.h"
#include "geo/saved_range.h"

namespace tundrix {

inline constexpr const char* kAreaMagic = "GEOBASEDATA";

// Writes the eight lines. False when a line cannot be written.
bool writeAreaSection(TextLineWriter& out, const SavedRange& view);

// Reads eight lines. False, with the range unchanged, when the file ends
// before eight lines. A first line other than exactly "GEOBASEDATA" consumes
// the eight lines and changes nothing (true). Otherwise the two codes and
// five numbers are taken in order; a number that does not fit its width makes
// the read false and the fields taken before it keep their new values.
// The caller runs UpdateViewDerived.
bool readAreaSection(TextLineReader& in, SavedRange& view, ReadFault* fault = nullptr);

// The area file as "open area file" takes it: the area section, and then a
// range the map can be bound to. Both codes must be six digits whose last two
// (the second-level row and column) are 0 to 7, and the four offsets must lie
// inside their meshes (0 to 9999). A range that fails these checks is not
// taken: the read is false and the view stays as it was. Otherwise as
// readAreaSection.
bool readAreaFile(TextLineReader& in, SavedRange& view, ReadFault* fault = nullptr);

// Whether a true read of an area file took the range: the area readers'
// only remark is a first line other than the magic, which leaves it as it was.
inline bool AreaRangeTaken(const ReadFault& fault) { return fault.notes.empty(); }

}  // namespace tundrix
