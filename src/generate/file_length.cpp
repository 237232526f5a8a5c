/*
 * Measures a stream by seeking to its end, then rewinds it for reading.
 */
#include "generate/file_length.h"

namespace generate {

long fileLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return length < 0 ? 0 : length;
}

}  // namespace generate
