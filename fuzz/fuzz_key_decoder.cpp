// Any terminal bytes, split anywhere: the decoder gives only PC key codes (a 0 always comes
// with a scan code behind it), and the same bytes give the same codes however they are split.

#include "fuzz_support.h"

#include "platform/terminal/key_decoder.h"

#include <string_view>
#include <vector>

namespace {

bool isScanCode(int code) {
    using namespace platform;
    return (code >= ScanF1 && code <= ScanF10) || code == ScanHome || code == ScanUp || code == ScanPageUp ||
           code == ScanLeft || code == ScanRight || code == ScanEnd || code == ScanDown || code == ScanPageDown ||
           code == ScanInsert || code == ScanDelete;
}

void checkCodes(const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        FUZZ_CHECK(codes[i] >= 0 && codes[i] <= 255);
        if (codes[i] == 0) {
            FUZZ_CHECK(i + 1 < codes.size() && isScanCode(codes[i + 1]));
            ++i;
        }
    }
}

// The bytes in pieces whose lengths come from `seed`; expire only once at the end, as if
// every piece came within the escape wait of the one before.
std::vector<int> decodeInPieces(std::string_view bytes, uint32_t seed) {
    platform::KeyDecoder decoder;
    std::vector<int> codes;
    while (!bytes.empty()) {
        seed = seed * 1103515245u + 12345u;
        std::size_t piece = seed == 0 ? bytes.size() : 1 + (seed >> 16) % 9;
        if (piece > bytes.size()) piece = bytes.size();
        decoder.feed(bytes.substr(0, piece), codes);
        bytes.remove_prefix(piece);
    }
    decoder.expire(codes);
    FUZZ_CHECK(!decoder.inSequence());
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const uint32_t seed = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    platform::KeyDecoder whole;
    std::vector<int> codes;
    whole.feed(bytes, codes);
    whole.expire(codes);
    checkCodes(codes);

    FUZZ_CHECK(decodeInPieces(bytes, seed) == codes);
    FUZZ_CHECK(decodeInPieces(bytes, 0) == codes);
    std::vector<int> byteByByte;
    platform::KeyDecoder single;
    for (char byte : bytes) single.feed(std::string_view(&byte, 1), byteByByte);
    single.expire(byteByByte);
    FUZZ_CHECK(byteByByte == codes);
    return 0;
}
