#pragma once

namespace shell {

// Developer mode is on when the first argument starts with "-" followed by "D" or "d".
bool developerModeFromArguments(int argc, const char* const* argv);

}  // namespace shell
