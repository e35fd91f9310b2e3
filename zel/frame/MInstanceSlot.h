// zel::MInstanceSlot<I, Rule>: the class-wide pointer of a self-registering
// interface. The interface's constructor offers `this`, its destructor takes
// it back, and Instance() reads the slot:
//
//   static constinit MInstanceSlot<IProductInfo, InstanceRule::FirstWins> s_slot;  // in the .cpp
//   IProductInfo::IProductInfo() { s_slot.Register(this); }
//   IProductInfo::~IProductInfo() { s_slot.Unregister(this); }
//   IProductInfo* IProductInfo::Instance() { return s_slot.Get(); }
//
// Rules:
//   FirstWins: the first object registered keeps the place; later ones do
//              not replace it.
//   LastWins:  every object registered replaces the one before.
// Either way an object that holds the place clears it when it unregisters, so
// the slot never points at a destroyed object; an object that does not hold
// the place leaves it alone. Nothing falls back to an older object.
//
// Define the slot in one source file of the library (constant-initialised, so
// objects built during the load steps can register). Atomic: any thread.
#pragma once
#include <atomic>

namespace zel {

enum class InstanceRule { FirstWins, LastWins };

template <class I, InstanceRule Rule>
class MInstanceSlot {
public:
    constexpr MInstanceSlot() = default;
    MInstanceSlot(const MInstanceSlot&) = delete;
    MInstanceSlot& operator=(const MInstanceSlot&) = delete;

    I* Get() const { return m_instance.load(std::memory_order_acquire); }

    // Offers self; returns true when self now holds the place.
    bool Register(I* self) {
        if constexpr (Rule == InstanceRule::FirstWins) {
            I* expected = nullptr;
            return m_instance.compare_exchange_strong(expected, self, std::memory_order_acq_rel) ||
                   expected == self;
        } else {
            m_instance.store(self, std::memory_order_release);
            return true;
        }
    }

    // Clears the place when self holds it.
    void Unregister(I* self) {
        I* expected = self;
        m_instance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<I*> m_instance{nullptr};
};

}  // namespace zel
