#include "plus/stop_control.h"

#include <algorithm>
#include <mutex>

namespace plus {

namespace {

enum class SearchState { Idle, Searching, Stopping, Ending };

struct StopControl {
    SearchState state = SearchState::Idle;
    uint64_t read = 0;      // search commands the reader has read
    uint64_t taken = 0;     // search commands the engine has taken up
    bool takenOpen = false; // the last one taken is not done yet
    uint64_t stopFor = 0;   // a stop came for this command before its search began
    bool endRead = false;
};

std::mutex searchMutex;
StopControl control;

} // namespace

void TakeSearchCommand() {
    const std::lock_guard lock(searchMutex);
    ++control.taken;
    control.takenOpen = true;
    // A host that hands lines over between calls of the loop passes only
    // those of a search through the reader's look: the others count here.
    control.read = std::max(control.read, control.taken);
}

void FinishSearchCommand() {
    const std::lock_guard lock(searchMutex);
    control.takenOpen = false;
}

void BeginInterruptible(std::atomic<bool>& stop) {
    const std::lock_guard lock(searchMutex);
    if (control.endRead) {
        control.state = SearchState::Ending;
        stop.store(true);
    } else if (control.takenOpen && control.stopFor == control.taken) {
        control.state = SearchState::Stopping;
        stop.store(true);
    } else {
        control.state = SearchState::Searching;
        stop.store(false);
    }
}

bool EndInterruptible() {
    const std::lock_guard lock(searchMutex);
    const bool ending = control.state == SearchState::Ending;
    control.state = SearchState::Idle;
    return !ending;
}

void SearchCommandRead() {
    const std::lock_guard lock(searchMutex);
    ++control.read;
}

void StopRead(std::atomic<bool>& stop) {
    const std::lock_guard lock(searchMutex);
    const uint64_t command = control.read;
    if (command == 0 || command < control.taken || (command == control.taken && !control.takenOpen))
        return; // no command, or its answer is given: nothing to stop
    if (command == control.taken && control.state == SearchState::Searching) {
        control.state = SearchState::Stopping;
        stop.store(true);
        return;
    }
    control.stopFor = command;
}

void EndRead(std::atomic<bool>& stop) {
    const std::lock_guard lock(searchMutex);
    control.endRead = true;
    if (control.state != SearchState::Idle) {
        control.state = SearchState::Ending;
        stop.store(true);
    }
}

void ResetStopControl() {
    const std::lock_guard lock(searchMutex);
    control = StopControl{};
}

} // namespace plus
