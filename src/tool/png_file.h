#pragma once
// Pictures the tool writes: encoded as PNG in memory, read back, and put on
// disk in one safe step (files/safe_save.h), so that a full disk never leaves
// a cut picture in place of the previous one.

#include <QImage>
#include <string>

#include "base/status.h"

namespace tundrix::tool {

// On failure the file at `path` is as it was.
Status SavePng(const QImage& image, const std::string& path);

}  // namespace tundrix::tool
