#include "classic/protocol.h"
#include "common/platform.h"

int main() {
    StartUp();
    PlatformUseReal();
    return ProtocolLoop();
}
