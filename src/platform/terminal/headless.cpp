/*
 * Plays a scripted keyboard to the console through one shared backend object. The push functions
 * append key codes and callbacks to a single queue, and the console's key calls take them from the
 * front, running callbacks on the way. Delays are only recorded, and the screen is read back from
 * the console's cells. Call start first: it empties the queue and the record and installs the
 * backend.
 */
#include "platform/terminal/headless.h"

#include "platform/terminal/console.h"
#include "platform/terminal/console_backend.h"
#include "platform/terminal/key_decoder.h"

#include <deque>
#include <numeric>
#include <variant>

namespace platform::headless {

namespace {

using Step = std::variant<int, std::function<void()>>;

class HeadlessBackend final : public ConsoleBackend {
public:
    // Never returns false: once the steps at the front have run, an empty queue throws, so a loop
    // that polls for a key ends instead of spinning.
    bool keyWaiting(const ScreenState&) override {
        runSteps();
        if (queue.empty()) throw KeysExhausted();
        return true;
    }

    int readKey(const ScreenState& screen) override {
        // Called for its effect: afterwards the front of the queue is a key code, which
        // std::get<int> needs.
        keyWaiting(screen);
        int code = std::get<int>(queue.front());
        queue.pop_front();
        return code;
    }

    void delay(int milliseconds, const ScreenState&) override { recorded.push_back(milliseconds); }
    void flush(const ScreenState&) override {}

    void runSteps() {
        while (!queue.empty() && std::holds_alternative<std::function<void()>>(queue.front())) {
            // Copied and popped before it runs, so a step that itself reads a key does not find
            // itself at the front again.
            auto step = std::get<std::function<void()>>(queue.front());
            queue.pop_front();
            step();
        }
    }

    std::deque<Step> queue;
    std::vector<int> recorded;
};

HeadlessBackend backend;

}  // namespace

void start() {
    backend.queue.clear();
    backend.recorded.clear();
    installBackend(&backend);
    setAttribute(0x07);
    clearScreen();
    showCursor();
}

void pushKeys(std::initializer_list<int> codes) {
    for (int code : codes) backend.queue.emplace_back(code);
}

void pushText(const std::string& text) {
    // Through uint8_t first, so that '\x82' becomes 130 and not -126 where char is signed.
    for (char c : text) backend.queue.emplace_back(static_cast<int>(static_cast<uint8_t>(c)));
}

void pushExtended(int scanCode) {
    backend.queue.emplace_back(0);
    backend.queue.emplace_back(scanCode);
}

void pushBytes(std::string_view bytes) {
    // The decoder lives for one call, so a sequence cannot be split over two; "\x1b[A" queues 0,
    // 72.
    KeyDecoder decoder;
    std::vector<int> codes;
    decoder.feed(bytes, codes);
    decoder.expire(codes);
    for (int code : codes) backend.queue.emplace_back(code);
}

void pushStep(std::function<void()> step) { backend.queue.emplace_back(std::move(step)); }

std::size_t pendingKeys() {
    std::size_t keys = 0;
    // An extended key counts as two codes, and keys that a step will push count only after it has
    // run.
    for (const auto& step : backend.queue) keys += std::holds_alternative<int>(step) ? 1 : 0;
    return keys;
}

const std::vector<int>& delays() { return backend.recorded; }

int totalDelay() { return std::accumulate(backend.recorded.begin(), backend.recorded.end(), 0); }

std::string rowText(int row) { return rowText(row, 0, ScreenColumns - 1); }

std::string rowText(int row, int fromColumn, int toColumn) {
    std::string text;
    for (int column = fromColumn; column <= toColumn; ++column) {
        text += static_cast<char>(cellCharacter(column, row));
    }
    return text;
}

std::vector<uint8_t> rowAttributes(int row) {
    std::vector<uint8_t> attributes;
    for (int column = 0; column < ScreenColumns; ++column) attributes.push_back(cellAttribute(column, row));
    return attributes;
}

std::vector<uint8_t> screenBytes() {
    std::vector<uint8_t> bytes(ScreenBytes);
    readCells(0, 0, ScreenColumns - 1, ScreenRows - 1, bytes.data());
    return bytes;
}

}  // namespace platform::headless
