#include "classic/protocol.h"
#include "platform.h"

int main() {
    classic::StartUp();
    PlatformUseReal();
    return classic::ProtocolLoop();
}
