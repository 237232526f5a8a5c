#pragma once

// What `korbot-setup --help` prints.

namespace shell {

const char* usageText();

}  // namespace shell
