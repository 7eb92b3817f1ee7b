#include "plus/stop_control.h"

#include <mutex>

namespace plus {

namespace {

enum class SearchState { Idle, Searching, Stopping, Ending };
std::mutex searchMutex;
SearchState searchState = SearchState::Idle;

} // namespace

void BeginInterruptible(std::atomic<bool>& stop) {
    const std::lock_guard lock(searchMutex);
    stop.store(false);
    searchState = SearchState::Searching;
}

bool EndInterruptible() {
    const std::lock_guard lock(searchMutex);
    const bool ending = searchState == SearchState::Ending;
    searchState = SearchState::Idle;
    return !ending;
}

bool InterruptSearch(std::atomic<bool>& stop, bool ending) {
    const std::lock_guard lock(searchMutex);
    if (searchState == SearchState::Idle)
        return false;
    if (ending)
        searchState = SearchState::Ending;
    else if (searchState == SearchState::Searching)
        searchState = SearchState::Stopping;
    stop.store(true);
    return true;
}

} // namespace plus
