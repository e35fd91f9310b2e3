/*
 * Holds the host's product-info object in one static slot that construction fills, destruction
 * empties and Instance() reads.
 */
#include "zel/frame/IProductInfo.h"

#include "zel/frame/MInstanceSlot.h"

namespace zel {

namespace {
// constinit makes the slot ready before any static IProductInfo constructor runs and registers
// into it.
constinit MInstanceSlot<IProductInfo, InstanceRule::FirstWins> s_slot;
}  // namespace

IProductInfo* IProductInfo::Instance() { return s_slot.Get(); }

IProductInfo::IProductInfo() { s_slot.Register(this); }

IProductInfo::IProductInfo(const IProductInfo&) {}

IProductInfo::~IProductInfo() { s_slot.Unregister(this); }

}  // namespace zel
