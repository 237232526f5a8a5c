#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Terminal input bytes to PC key codes. An ordinary key is its CP437 code; an extended key is 0
// followed by its scan code. The xterm, VT220, rxvt, linux-console and tmux forms of the cursor,
// editing and function keys are known, with `ESC [` and `ESC O`, modifiers ignored. DEL is
// Backspace (8); CR and LF are Enter (13). UTF-8 is taken where the character exists in CP437.
//
// Choices where the terminal is ambiguous:
// - ESC followed by an ordinary key (Alt + key) gives the key alone: Alt is a modifier too.
// - A sequence the decoder does not know is read to its end and gives nothing.
// - An ESC with nothing after it gives 27 once the caller says that no byte followed within
//   the escape wait (expire); a sequence cut short at that moment gives nothing.

namespace platform {

// The escape wait unless ESCDELAY sets another.
inline constexpr int EscapeWaitMs = 25;

// Scan codes of the extended keys.
inline constexpr int ScanF1 = 59, ScanF10 = 68, ScanHome = 71, ScanUp = 72, ScanPageUp = 73,
                     ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDown = 80, ScanPageDown = 81,
                     ScanInsert = 82, ScanDelete = 83;

class KeyDecoder {
public:
    // Decodes `bytes`, appending key codes to `codes`; a sequence may go on in the next call.
    void feed(std::string_view bytes, std::vector<int>& codes);

    // True while an ESC or a sequence begun by one waits for its next byte.
    bool inSequence() const;

    // No byte came within the escape wait: a lone ESC becomes 27, a cut sequence is dropped.
    void expire(std::vector<int>& codes);

private:
    enum class State : uint8_t { Ground, Escape, Csi, CsiBracket, Ss3, Utf8 };

    void take(uint8_t byte, std::vector<int>& codes);
    void finishCsi(uint8_t final, std::vector<int>& codes);
    void finishSs3(uint8_t final, std::vector<int>& codes);

    State state_ = State::Ground;
    char parameters_[16] = {};
    int parameterLength_ = 0;
    bool parametersOverflowed_ = false;
    uint32_t character_ = 0;
    uint32_t smallestCharacter_ = 0;
    int continuationBytes_ = 0;
};

}  // namespace platform
