#pragma once
// The plain-text exchange formats written and read here: CSV (UTF-8 with a
// byte-order mark, or CP932) and SIMA (CP932, A01 point records in plane
// coordinates).

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"

namespace tundrix {

// csv: points and texts, one row each: name (a running number), kind,
// description (a text's text), colorIndex, longitude and latitude (or X and
// Y with a zone), then the items under their names. Lines are left out, with
// a note.
bool WriteCsv(const exchange_detail::OutTable& table, bool plane, TextEncoding encoding, std::string& bytes,
              ExchangeResult& result);
// sima: the points as A01 records (number, name = description, X, Y, and Z
// from an item named 標高 when it holds a number).
bool WriteSima(const exchange_detail::OutTable& table, std::string& bytes, ExchangeResult& result);

// Reading: `name` names the file in messages; coordinates come back in
// JGD2011 degrees (plane ones converted through the zone).
ReadRecords ReadCsvText(std::string_view bytes, const std::string& name, const ImportOptions& options);
ReadRecords ReadSimaText(std::string_view bytes, const std::string& name, const ImportOptions& options);

}  // namespace tundrix
