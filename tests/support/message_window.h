// A message printer for tests: registers itself while it lives and keeps the
// texts of ordinary messages (MsgOut) in order.
#pragma once
#include <string>
#include <vector>

#include "zel/message/IMSGPrinter.h"

namespace zel::test {

struct MessageWindow : zel::lib::IMSGPrinter {
    std::vector<std::string> lines;
    void ActiveMessageWnd(zel::CDocument*) override {}
    void ActiveSessionWnd(zel::CDocument*) override {}
    void MsgClear(zel::CDocument*) override {}
    void MsgOut(zel::CDocument*, const char* t) override { lines.push_back(t); }
    void MsgOutSamePos(zel::CDocument*, const char*) override {}
    void MsgOutError(zel::CDocument*, const char*) override {}
    void MsgOutSamePosError(zel::CDocument*, const char*) override {}
    void MsgOutWarning(zel::CDocument*, const char*) override {}
    void MsgOutSamePosWarning(zel::CDocument*, const char*) override {}
};

}  // namespace zel::test
