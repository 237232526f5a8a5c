#include "shell/developer_mode.h"

int main(int argc, char** argv) {
    bool developerMode = shell::developerModeFromArguments(argc, argv);
    (void)developerMode;
    return 0;
}
