#pragma once

#include <cstdint>

namespace generate {

// "Save & Launch KOR-BOT": -1 after a launch, 0 after a failure.
int16_t saveAndLaunch();
// "Generate Map & Con files": always 0.
int16_t generateMapAndCon();

}  // namespace generate
