/*
 * Forwards construction, destruction and Instance() to a last-wins slot, so the most recently
 * constructed bar is handed out until it is destroyed.
 */
#include "zel/notify/IProgressBar.h"

namespace zel::lib {

constinit MInstanceSlot<IProgressBar, InstanceRule::LastWins> IProgressBar::m_pInstance;

IProgressBar* IProgressBar::Instance() { return m_pInstance.Get(); }

IProgressBar::IProgressBar() { m_pInstance.Register(this); }

IProgressBar::IProgressBar(const IProgressBar&) {}

IProgressBar::~IProgressBar() { m_pInstance.Unregister(this); }

}  // namespace zel::lib
