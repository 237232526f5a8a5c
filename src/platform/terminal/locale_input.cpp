/*
 * Converts input to UTF-8 with iconv, keeping an unfinished character in pending_ between calls.
 */
#include "platform/terminal/locale_input.h"

#include <cerrno>
#include <strings.h>

namespace platform {

LocaleInput::~LocaleInput() { use("UTF-8"); }

void LocaleInput::use(const char* codeset) {
    if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
    converter_ = reinterpret_cast<iconv_t>(-1);
    pending_.clear();
    if (codeset == nullptr || strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0) return;
    // On failure iconv_open returns the same -1 that marks no converter, so an unknown set passes
    // bytes unchanged.
    converter_ = iconv_open("UTF-8", codeset);
}

void LocaleInput::convert(std::string_view bytes, std::string& out) {
    if (converter_ == reinterpret_cast<iconv_t>(-1)) {
        out.append(bytes);
        return;
    }
    pending_.append(bytes);
    char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    while (inLeft > 0) {
        char converted[256];
        char* to = converted;
        std::size_t toLeft = sizeof converted;
        std::size_t result = iconv(converter_, &in, &inLeft, &to, &toLeft);
        out.append(converted, static_cast<std::size_t>(to - converted));
        // E2BIG only means that the 256-byte buffer is full; its contents are already appended, so
        // the loop goes on.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        if (errno == EINVAL) break;  // the rest of a character is still to come
        ++in;                        // EILSEQ: not a character of this set
        --inLeft;
    }
    // Keeps the last inLeft bytes: after "a\xA4" in EUC-JP one byte is erased and 0xA4 stays.
    pending_.erase(0, pending_.size() - inLeft);
}

}  // namespace platform
