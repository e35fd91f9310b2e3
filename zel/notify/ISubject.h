// zel::lib::ISubject: something observers watch. The application implements
// it, usually by forwarding to an embedded MSubject (zel/notify/MSubject.h);
// MObserver calls these two operations.
#pragma once
#include "zel/export.h"

namespace zel::lib {

class IObserver;

class ZEL_API ISubject {
public:
    // Takes observer on; non-zero when accepted.
    virtual int AttachObserver(IObserver* observer) = 0;
    // Lets observer go; non-zero when it was attached.
    virtual int DetachObserver(IObserver* observer) = 0;
    virtual ~ISubject() = default;
};

}  // namespace zel::lib
