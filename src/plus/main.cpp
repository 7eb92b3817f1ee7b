/*
 * Prepares the engine, then runs the protocol loop, whose result becomes the exit status.
 */
#include "common/platform.h"
#include "plus/protocol.h"

int main() {
    PlatformUseReal();
    plus::StartUp();
    return plus::ProtocolLoop();
}
