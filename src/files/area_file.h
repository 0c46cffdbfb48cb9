#pragma once
// The area file (".map") and the area section of the project file: the seven
// persistent fields of a ViewRange as eight lines, the first "GEOBASEDATA".

#include "files/read_fault.h"
#include "files/text_file.h"
#include "view/view_range.h"

namespace tundrix {

inline constexpr const char* kAreaMagic = "GEOBASEDATA";

// Writes the eight lines. False when a line cannot be written.
bool writeAreaSection(TextLineWriter& out, const ViewRange& view);

// Reads eight lines. False, with the range unchanged, when the file ends
// before eight lines. A first line other than exactly "GEOBASEDATA" consumes
// the eight lines and changes nothing (true). Otherwise the two codes and
// five numbers are taken in order; a number that does not fit its width makes
// the read false and the fields taken before it keep their new values.
// The caller runs UpdateViewDerived.
bool readAreaSection(TextLineReader& in, ViewRange& view, ReadFault* fault = nullptr);

}  // namespace tundrix
