/*
 * Moves pictures to and from PNG files with libpng's simplified interface, which reports failure
 * by a zero result and a message in png_image. Both functions turn that into false and a text in
 * error.
 */
#include "png_file.h"

#include <png.h>

namespace screenshot {

bool writePng(const std::filesystem::path& path, const Picture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The stride 0 stands for rows without padding, which is how Picture keeps them.
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) == 0) {
        error = "cannot write " + path.string() + ": " + image.message;
        return false;
    }
    return true;
}

bool readPng(const std::filesystem::path& path, Picture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = "cannot read " + path.string() + ": " + image.message;
        return false;
    }
    // Set between the two read steps: the first fills in the file's own format, the second
    // converts to this one, and PNG_IMAGE_SIZE below depends on it.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // The zeros matter for transparent files: without a background colour, libpng composes them
    // onto the buffer, here black.
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        error = "cannot read " + path.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace screenshot
