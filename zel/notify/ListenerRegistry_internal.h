// The class-wide registry behind every listener family (IUnitListener and its
// siblings): a std::list of the live listeners in order of construction,
// created on the heap by the listeners' load step (or by the first listener,
// whichever comes first) and never freed, so a listener destroyed late in
// process exit still finds it.
//
// Broadcasts mark and compact: while a family is being broadcast, a listener
// that goes away leaves a null entry instead of unlinking its node, so the
// walk never stands on a freed node; the outermost broadcast of the family
// drops the null entries when it ends. Listeners appended during a broadcast
// are reached by that broadcast (list iterators stay valid on append).
#pragma once
#include <algorithm>
#include <list>

namespace zel::lib::detail {

struct BroadcastState {
    int depth = 0;       // broadcasts of the family now running (nested ones count)
    bool holes = false;  // null entries wait for compaction
};

template <class L>
std::list<L*>& ListenerList(std::list<L*>*& slot) {
    if (!slot) slot = new std::list<L*>();  // lives until the process ends
    return *slot;
}

template <class L>
void RegisterListener(std::list<L*>*& slot, L* listener) {
    ListenerList(slot).push_back(listener);
}

template <class L>
void UnregisterListener(std::list<L*>*& slot, BroadcastState& state, L* listener) {
    if (!slot) return;
    auto it = std::find(slot->begin(), slot->end(), listener);
    if (it == slot->end()) return;
    if (state.depth > 0) {
        *it = nullptr;
        state.holes = true;
    } else {
        slot->erase(it);
    }
}

// Calls call(listener) for every live listener, front to back.
template <class L, class Call>
void BroadcastListeners(std::list<L*>*& slot, BroadcastState& state, Call call) {
    if (!slot) return;
    struct Depth {
        std::list<L*>& list;
        BroadcastState& state;
        ~Depth() {
            if (--state.depth == 0 && state.holes) {
                list.remove(nullptr);
                state.holes = false;
            }
        }
    } guard{*slot, state};
    ++state.depth;
    for (auto it = slot->begin(); it != slot->end(); ++it)
        if (L* listener = *it) call(listener);
}

}  // namespace zel::lib::detail
