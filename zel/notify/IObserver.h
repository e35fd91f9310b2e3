// zel::lib::IObserver: something that watches subjects. The application
// implements it, usually with an embedded MObserver (zel/notify/MObserver.h)
// that keeps its subjects; MSubject::Notify calls OnNotify.
#pragma once
#include <cstdint>

#include "zel/export.h"

namespace zel::lib {

class ISubject;

class ZEL_API IObserver {
public:
    // A notification from subject. Code 1 (kSubjectDestroyed) announces that
    // the subject is going away: drop it with MObserver::OnDestroySubject.
    // Other codes and both values belong to the application.
    virtual void OnNotify(ISubject* subject, unsigned int code, uint64_t value1,
                          int64_t value2) = 0;
    virtual ~IObserver() = default;

    static constexpr unsigned int kSubjectDestroyed = 1;
};

}  // namespace zel::lib
