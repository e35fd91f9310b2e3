/*
 * Holds the registered printer pointer: construction sets it, and any destruction clears it.
 */
#include "zel/message/IMSGPrinter.h"

namespace zel::lib {

IMSGPrinter* IMSGPrinter::m_pInstance = nullptr;

IMSGPrinter::IMSGPrinter() { m_pInstance = this; }

IMSGPrinter::IMSGPrinter(const IMSGPrinter&) {}

IMSGPrinter::~IMSGPrinter() { m_pInstance = nullptr; }

}  // namespace zel::lib
