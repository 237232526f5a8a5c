#pragma once

#include "picture.h"

#include <filesystem>
#include <string>

// Pictures as 8-bit RGB PNG files, through libpng.

namespace screenshot {

bool writePng(const std::filesystem::path& path, const Picture& picture, std::string& error);

// Reads any PNG that libpng can turn into 8-bit RGB.
bool readPng(const std::filesystem::path& path, Picture& picture, std::string& error);

}  // namespace screenshot
