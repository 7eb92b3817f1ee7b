#include "classic/protocol.h"
#include "platform.h"

int main() {
    StartUp();
    PlatformUseReal();
    return ProtocolLoop();
}
