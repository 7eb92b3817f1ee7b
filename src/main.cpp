/*
 * Runs the protocol loop on the process's standard streams.
 */
#include "platform.h"
#include "protocol.h"

int main() {
    StartUp();
    // Replaces the whole platform state, so it precedes any reading.
    PlatformUseReal();
    return ProtocolLoop();
}
