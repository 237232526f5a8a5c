/*
 * Builds the table of strings, flags and glyphs for one terminal entry and character set.
 * loadCapabilities selects the entry with setupterm, copies the capabilities into std::string
 * while that entry is current, derives the colour mode and the margin behaviour, then releases the
 * entry. After that fillGlyphs turns the 256 PC characters into bytes, using the line-drawing
 * strings loaded before it. Fixed strings lose their padding while loading; parameterised ones
 * keep it until format has filled them in.
 */
#include "platform/terminal/capabilities.h"

#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decoder.h"

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <utility>

#include <term.h>  // last: it defines a macro for every capability name

namespace platform {

namespace {

// Drops each $<...> delay mark, so "\x1b[m$<2>" becomes "\x1b[m"; the loop's own step then passes
// the '>'. A "$<" with no '>' after it is kept as ordinary text.
std::string withoutPadding(const char* text) {
    std::string result;
    for (const char* at = text; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = std::strchr(at, '>');
            if (end != nullptr) {
                at = end;
                continue;
            }
        }
        result += *at;
    }
    return result;
}

std::string stringCapability(const char* name) {
    char* value = tigetstr(name);
    // terminfo answers null for a capability the entry lacks and -1 for a name that is not a
    // string capability; both become the empty string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

std::string fixedCapability(const char* name) { return withoutPadding(stringCapability(name).c_str()); }

bool flagCapability(const char* name) { return tigetflag(name) > 0; }

// Takes the first mode that fits, so the order matters: COLORTERM is looked at before the palette
// sizes, and an entry with 256 colours becomes TrueColour under "truecolor" but Palette256 under
// "yes". An absent colour count is negative and ends in None.
ColourMode colourModeOf(int colours, bool rgb, const char* colorTerm, const char* noColor, bool canSetColours) {
    // NO_COLOR counts when it is set and not empty, as every program that honours it reads it.
    bool coloursRefused = noColor != nullptr && *noColor != '\0';
    if (!canSetColours || colours < 8 || coloursRefused) return ColourMode::None;
    if (rgb && colours >= 1 << 24) return ColourMode::Direct;
    if (colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
        return ColourMode::TrueColour;
    }
    if (colours >= 256) return ColourMode::Palette256;
    if (colours >= 16) return ColourMode::Sixteen;
    return ColourMode::Eight;
}

// The CP437 characters that line drawing stands for, by the VT100 character that names them in
// acsc, with what to show when the entry has no such character.
struct LineCharacter {
    uint8_t code;
    char name;
    char fallback;
};

// acsc has one set of line names, so single, double and mixed box characters share them: 0xC4 and
// 0xCD both look up 'q' and come out as the same line.
constexpr LineCharacter LineCharacters[] = {
    {0xC4, 'q', '-'}, {0xCD, 'q', '-'}, {0xB3, 'x', '|'}, {0xBA, 'x', '|'},
    {0xDA, 'l', '+'}, {0xC9, 'l', '+'}, {0xD5, 'l', '+'}, {0xD6, 'l', '+'},
    {0xBF, 'k', '+'}, {0xBB, 'k', '+'}, {0xB8, 'k', '+'}, {0xB7, 'k', '+'},
    {0xC0, 'm', '+'}, {0xC8, 'm', '+'}, {0xD4, 'm', '+'}, {0xD3, 'm', '+'},
    {0xD9, 'j', '+'}, {0xBC, 'j', '+'}, {0xBE, 'j', '+'}, {0xBD, 'j', '+'},
    {0xC3, 't', '+'}, {0xCC, 't', '+'}, {0xC6, 't', '+'}, {0xC7, 't', '+'},
    {0xB4, 'u', '+'}, {0xB9, 'u', '+'}, {0xB5, 'u', '+'}, {0xB6, 'u', '+'},
    {0xC1, 'v', '+'}, {0xCA, 'v', '+'}, {0xCF, 'v', '+'}, {0xD0, 'v', '+'},
    {0xC2, 'w', '+'}, {0xCB, 'w', '+'}, {0xD1, 'w', '+'}, {0xD2, 'w', '+'},
    {0xC5, 'n', '+'}, {0xCE, 'n', '+'}, {0xD8, 'n', '+'}, {0xD7, 'n', '+'},
    {0xB0, 'a', ':'}, {0xB1, 'a', ':'}, {0xB2, 'h', '#'}, {0xDB, '0', '#'},  // shades: checkerboard, board
    {0x10, '+', '>'}, {0x1A, '+', '>'}, {0x11, ',', '<'}, {0x1B, ',', '<'},  // arrows
    {0x1E, '-', '^'}, {0x18, '-', '^'}, {0x1F, '.', 'v'}, {0x19, '.', 'v'},
};

bool isUtf8(const char* codeset) {
    return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// A PC character in the locale's character set through iconv, transliterated where it has no
// exact form; "?" where neither exists.
std::string inCharacterSet(iconv_t converter, uint8_t code) {
    if (converter == reinterpret_cast<iconv_t>(-1)) return "?";
    std::string source;
    appendUtf8(source, cp437ToUnicode(code));
    char converted[16];
    char* in = source.data();
    std::size_t inLeft = source.size();
    char* out = converted;
    std::size_t outLeft = sizeof converted;
    // The converter is shared by all the codes, so it is put back in its initial shift state
    // before each one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || out == converted) return "?";
    std::string result(converted, static_cast<std::size_t>(out - converted));
    for (char c : result) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "?";  // never a control in a cell
    }
    // Transliteration has no answer for most symbols and says so with its own "?".
    return result;
}

// Fills all 256 glyphs. In UTF-8 each code has its own character and no line-drawing mode is
// needed. Otherwise printable ASCII goes through unchanged and the rest through iconv, and then
// the codes in LineCharacters are overwritten from acsc or with their fallback, whatever iconv
// gave.
void fillGlyphs(const char* codeset, const std::string& acsc, TerminalCapabilities& capabilities) {
    capabilities.lineDrawing.reset();
    if (isUtf8(codeset)) {
        for (int code = 0; code < 256; ++code) capabilities.glyphs[code] = cp437Utf8(static_cast<uint8_t>(code));
        return;
    }
    std::string target = std::string(codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968") + "//TRANSLIT";
    iconv_t converter = iconv_open(target.c_str(), "UTF-8");
    for (int code = 0; code < 256; ++code) {
        std::string& glyph = capabilities.glyphs[code];
        if (code == 0) glyph = " ";
        else if (code >= 0x20 && code < 0x7F) glyph = std::string(1, static_cast<char>(code));
        else glyph = inCharacterSet(converter, static_cast<uint8_t>(code));
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    bool canDraw = !capabilities.lineDrawingOn.empty();
    for (const LineCharacter& line : LineCharacters) {
        // acsc is a run of pairs, a name and then the byte to send, so only an even position is a
        // name. In "jqqx" the first 'q' is at 1, as the value of 'j'; the search goes on to 2 and
        // takes 'x'.
        std::size_t at = canDraw ? acsc.find(line.name) : std::string::npos;
        while (at != std::string::npos && at % 2 != 0) at = acsc.find(line.name, at + 1);
        if (at != std::string::npos && at + 1 < acsc.size()) {
            capabilities.glyphs[line.code] = std::string(1, acsc[at + 1]);
            capabilities.lineDrawing.set(line.code);
        } else {
            capabilities.glyphs[line.code] = std::string(1, line.fallback);
        }
    }
}

// The whole text must be a number: "12ms" and "-5" give EscapeWaitMs, "0" is kept as 0 and "99999"
// becomes 10000. A value too large for long comes back from strtol as LONG_MAX and meets the same
// cap.
int escapeWaitFrom(const char* escDelay) {
    if (escDelay == nullptr || *escDelay == '\0') return EscapeWaitMs;
    char* end = nullptr;
    long value = std::strtol(escDelay, &end, 10);
    if (*end != '\0' || value < 0) return EscapeWaitMs;
    return value > 10000 ? 10000 : static_cast<int>(value);
}

}  // namespace

std::string format(const std::string& capability, int first, int second) {
    if (capability.empty()) return {};
    const char* filled = tiparm(capability.c_str(), first, second);
    return filled != nullptr ? withoutPadding(filled) : std::string();
}

bool loadCapabilities(const char* term, const char* colorTerm, const char* noColor, const char* codeset,
                      const char* escDelay, TerminalCapabilities& capabilities) {
    if (term == nullptr || *term == '\0') return false;
    int status = 0;
    // With a status pointer setupterm reports an unknown terminal by its result; without one it
    // would print a message and exit the program.
    if (setupterm(term, -1, &status) != 0) return false;
    TerminalCapabilities& c = capabilities;
    // reverseOff and repeat are set only in some cases below, so values from an earlier load would
    // otherwise survive.
    c = TerminalCapabilities{};
    c.address = stringCapability("cup");
    bool usable = !c.address.empty() && !flagCapability("hc");
    c.clear = fixedCapability("clear");
    c.enterScreen = fixedCapability("smcup");
    c.leaveScreen = fixedCapability("rmcup");
    c.hideCursor = fixedCapability("civis");
    c.showCursor = fixedCapability("cnorm");
    c.wrapOff = fixedCapability("rmam");
    c.wrapOn = fixedCapability("smam");
    c.plain = fixedCapability("sgr0");
    c.reverse = fixedCapability("rev");
    // Standout that is reverse video ends with it; an end of standout that resets everything
    // (the vt100's) is no way to end reverse video alone.
    std::string standoutOff = fixedCapability("rmso");
    bool resets = standoutOff == c.plain || standoutOff.find("\x1b[m") != std::string::npos ||
                  standoutOff.find("\x1b[0m") != std::string::npos;
    if (!c.reverse.empty() && fixedCapability("smso") == c.reverse && !resets) c.reverseOff = standoutOff;
    c.bold = fixedCapability("bold");
    c.lineDrawingInit = fixedCapability("enacs");
    c.lineDrawingOn = fixedCapability("smacs");
    c.lineDrawingOff = fixedCapability("rmacs");
    // A mode that cannot be left is not entered: without rmacs fillGlyphs finds no way to draw and
    // uses the fallbacks.
    if (c.lineDrawingOff.empty()) c.lineDrawingOn.clear();
    c.carriageReturn = fixedCapability("cr");
    c.up = fixedCapability("cuu1");
    c.down = fixedCapability("cud1");
    c.left = fixedCapability("cub1");
    c.right = fixedCapability("cuf1");
    c.upBy = stringCapability("cuu");
    c.downBy = stringCapability("cud");
    c.leftBy = stringCapability("cub");
    c.rightBy = stringCapability("cuf");
    c.column = stringCapability("hpa");
    c.foreground = stringCapability("setaf");
    c.background = stringCapability("setab");
    // As ncurses: never in a UTF-8 screen. Many terminals and multiplexers that take an xterm's
    // entry repeat only ASCII (tmux) or nothing at all (GNU screen, rxvt-unicode).
    if (!isUtf8(codeset)) c.repeat = stringCapability("rep");
    c.colours = colourModeOf(tigetnum("colors"), flagCapability("RGB"), colorTerm, noColor,
                             !c.foreground.empty() && !c.background.empty() && !c.plain.empty());
    // The two flags below are exact opposites. With am, no rmam and no xenl the cursor moves on
    // after the last column; a wrapOff string or xenl is each enough to keep it on its row.
    bool wraps = flagCapability("am") && c.wrapOff.empty();
    c.wrapsAtBottomRight = wraps && !flagCapability("xenl");
    c.staysOnRowAtLastColumn = !wraps || flagCapability("xenl");
    std::string acsc = stringCapability("acsc");
    // The lookups must come before this: tigetstr, tigetflag and tigetnum read the entry released
    // here.
    del_curterm(cur_term);
    fillGlyphs(codeset, acsc, c);
    c.escapeWaitMs = escapeWaitFrom(escDelay);
    return usable;
}

}  // namespace platform
