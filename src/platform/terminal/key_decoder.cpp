#include "platform/terminal/key_decoder.h"

#include "platform/terminal/cp437.h"

namespace platform {

namespace {

constexpr uint8_t Esc = 0x1B;

void extended(int scanCode, std::vector<int>& codes) {
    codes.push_back(0);
    codes.push_back(scanCode);
}

// The scan code of the number in `ESC [ n ~` (also rxvt's `^`, `$` and `@` endings); 0 unknown.
int tildeKey(int number) {
    switch (number) {
    case 1: case 7: return ScanHome;
    case 2: return ScanInsert;
    case 3: return ScanDelete;
    case 4: case 8: return ScanEnd;
    case 5: return ScanPageUp;
    case 6: return ScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return ScanF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return ScanF1 + 5 + number - 17;
    default: return 0;
    }
}

// The scan code of a letter ending, in both `ESC [` and `ESC O`; 0 unknown. The small letters
// are rxvt's shifted and controlled arrows.
int letterKey(uint8_t final) {
    switch (final) {
    case 'A': case 'a': return ScanUp;
    case 'B': case 'b': return ScanDown;
    case 'C': case 'c': return ScanRight;
    case 'D': case 'd': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'P': case 'Q': case 'R': case 'S': return ScanF1 + final - 'P';
    default: return 0;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& codes) {
    for (char byte : bytes) take(static_cast<uint8_t>(byte), codes);
}

bool KeyDecoder::inSequence() const { return state_ != State::Ground && state_ != State::Utf8; }

void KeyDecoder::expire(std::vector<int>& codes) {
    if (state_ == State::Escape) codes.push_back(27);
    if (inSequence()) state_ = State::Ground;
}

void KeyDecoder::take(uint8_t byte, std::vector<int>& codes) {
    switch (state_) {
    case State::Ground:
        break;
    case State::Escape:
        if (byte == '[' || byte == 'O') {
            state_ = byte == '[' ? State::Csi : State::Ss3;
            parameterLength_ = 0;
            parametersOverflowed_ = false;
            return;
        }
        if (byte == Esc) {  // the first ESC stood alone
            codes.push_back(27);
            return;
        }
        state_ = State::Ground;  // Alt + key: the key
        break;
    case State::Csi:
    case State::Ss3:
        if (state_ == State::Csi && byte == '[' && parameterLength_ == 0) {
            state_ = State::CsiBracket;
            return;
        }
        if (byte >= 0x20 && byte <= 0x3F && byte != '$') {
            if (parameterLength_ < static_cast<int>(sizeof parameters_)) parameters_[parameterLength_++] = static_cast<char>(byte);
            else parametersOverflowed_ = true;
            return;
        }
        if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
            if (state_ == State::Csi) finishCsi(byte, codes);
            else finishSs3(byte, codes);
            state_ = State::Ground;
            return;
        }
        state_ = State::Ground;  // not part of a sequence: the sequence is dropped, the byte counts
        break;
    case State::CsiBracket:  // linux console F1-F5: ESC [ [ A to E
        state_ = State::Ground;
        if (byte >= 'A' && byte <= 'E') {
            extended(ScanF1 + byte - 'A', codes);
            return;
        }
        if (byte >= 0x20 && byte <= 0x7E) return;
        break;
    case State::Utf8:
        if ((byte & 0xC0) == 0x80) {
            character_ = (character_ << 6) | (byte & 0x3F);
            if (--continuationBytes_ > 0) return;
            state_ = State::Ground;
            int code = character_ >= smallestCharacter_ ? unicodeToCp437(character_) : -1;
            if (code >= 0) codes.push_back(code);
            return;
        }
        state_ = State::Ground;  // a broken character is dropped, the byte counts
        break;
    }

    if (byte == Esc) {
        state_ = State::Escape;
    } else if (byte == 0x7F) {
        codes.push_back(8);
    } else if (byte == '\r' || byte == '\n') {
        codes.push_back(13);
    } else if (byte == 0) {
        // Ctrl-Space: no PC key sends a lone 0, and a 0 would announce an extended key.
    } else if (byte < 0x80) {
        codes.push_back(byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        continuationBytes_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        smallestCharacter_ = continuationBytes_ == 1 ? 0x80 : continuationBytes_ == 2 ? 0x800 : 0x10000;
        character_ = byte & (0x3F >> continuationBytes_);
        state_ = State::Utf8;
    }
}

void KeyDecoder::finishCsi(uint8_t final, std::vector<int>& codes) {
    // Only plain numbers separated by ';' belong to a key; anything else (private markers,
    // intermediates) is some other sequence.
    if (parametersOverflowed_) return;
    int first = 0;
    bool inFirst = true;
    for (int i = 0; i < parameterLength_; ++i) {
        char c = parameters_[i];
        if (c == ';') inFirst = false;
        else if (c < '0' || c > '9') return;
        else if (inFirst && first < 1000) first = first * 10 + (c - '0');  // no key number is that long
    }
    int scanCode = (final == '~' || final == '^' || final == '$' || final == '@') ? tildeKey(first) : letterKey(final);
    if (scanCode != 0) extended(scanCode, codes);
}

void KeyDecoder::finishSs3(uint8_t final, std::vector<int>& codes) {
    if (final == 'M') {  // keypad Enter in application mode
        codes.push_back(13);
        return;
    }
    if (final >= 'j' && final <= 'y') {  // the keypad's other keys in application mode
        codes.push_back(static_cast<uint8_t>("*+,-./0123456789"[final - 'j']));
        return;
    }
    int scanCode = letterKey(final);
    if (scanCode != 0) extended(scanCode, codes);
}

}  // namespace platform
