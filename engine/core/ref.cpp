/*
 * Tracks object lifetimes with a table of generation counters, one for each slot. Construction and
 * destruction both raise the slot's counter, so a Ref that stored the earlier value no longer
 * matches, even after the slot is reused.
 */
#include "engine/core/ref.h"

#include <cstdlib>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Scene objects live on the main thread only, so the table needs no lock.
struct SlotTable {
    std::vector<uint32_t> generations{0};  // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Trackable::Trackable() {
    auto& t = Table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = uint32_t(t.generations.size());
        t.generations.push_back(0);
    }
    // A fresh slot goes to 1 here, to 2 when its object dies and to 3 for the next object, so live
    // generations are odd.
    generation_ = ++t.generations[slot_];
}

Trackable::~Trackable() {
    auto& t = Table();
    ++t.generations[slot_];
    t.freeSlots.push_back(slot_);
}

bool Trackable::IsAlive(uint32_t slot, uint32_t generation) {
    auto& t = Table();
    return slot != 0 && slot < t.generations.size() && t.generations[slot] == generation;
}

void Trackable::DereferencedDeadRef(bool wasSet) {
    Log::Write(LogKind::Assert, wasSet ? "dereferenced a Ref whose object has been destroyed"
                                       : "dereferenced a Ref that was never given an object");
    std::abort();
}

}  // namespace engine
