/*
 * Readies engine state and tables before the command loop reads input.
 */
#include "classic/protocol.h"
#include "common/platform.h"

int main() {
    classic::StartUp();
    PlatformUseReal();
    return classic::ProtocolLoop();
}
