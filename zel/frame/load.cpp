/*
 * Keeps the names of the load steps that ran in a heap vector that is never freed, so the names
 * outlive every static destructor.
 */
#include "zel/frame/load.h"

namespace zel {

static std::vector<const char*>& StepLog() {
    static std::vector<const char*>* log = new std::vector<const char*>();  // lives until exit
    return *log;
}

void RecordLoadStep(const char* name) { StepLog().push_back(name); }

const std::vector<const char*>& LoadSteps() { return StepLog(); }

}  // namespace zel
