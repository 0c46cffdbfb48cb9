#pragma once
// GDAL's handles as the exporters hold them.

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>

#include <memory>
#include <string>

#include "exchange/exchange_internal.h"

namespace tundrix::exchange_detail {

struct DatasetClose {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetClose>;

class StringList {
public:
    ~StringList() { CSLDestroy(list_); }
    void Set(const char* key, const std::string& value) { list_ = CSLSetNameValue(list_, key, value.c_str()); }
    char** Get() const { return list_; }

private:
    char** list_ = nullptr;
};

// A record's geometry: a point, or a line string (a multi line string when
// `multi`, as GPX tracks are).
std::unique_ptr<OGRGeometry> GeometryOf(const OutRecord& r, bool multi);

}  // namespace tundrix::exchange_detail
