#pragma once

#include <iconv.h>
#include <string>
#include <string_view>

// Typed bytes in the locale's character set, as UTF-8 for the key decoder. A character cut
// short at the end of one read waits for the rest in the next; a byte the character set does
// not know is dropped.

namespace platform {

class LocaleInput {
public:
    LocaleInput() = default;
    ~LocaleInput();
    LocaleInput(const LocaleInput&) = delete;
    LocaleInput& operator=(const LocaleInput&) = delete;

    // Converts from `codeset` from now on; UTF-8 (or no converter to be had) passes bytes as
    // they are.
    void use(const char* codeset);

    // Appends the UTF-8 form of `bytes` to `out`.
    void convert(std::string_view bytes, std::string& out);

private:
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
    std::string pending_;
};

}  // namespace platform
