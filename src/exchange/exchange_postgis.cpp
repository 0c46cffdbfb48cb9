// The team database: PostGIS tables through GDAL's PostgreSQL driver.

#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"

namespace tundrix {

using namespace exchange_detail;

ExchangeResult ExportPostGis(const OutTable&, const std::string&, const std::string&) {
    ExchangeResult r;
    r.error = "the team database is not available in this build yet";
    return r;
}

ReadRecords ReadPostGis(const std::string&, const ImportOptions&) {
    ReadRecords r;
    r.result.error = "the team database is not available in this build yet";
    return r;
}

}  // namespace tundrix
