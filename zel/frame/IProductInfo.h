// zel::IProductInfo: what the host application tells the library about
// itself. The application derives one object from it; constructing the
// object registers it, and Instance() hands it out. The first object
// constructed keeps the place (later ones do not replace it) until it is
// destroyed; copies do not register. Construct and destroy it on the host's
// main thread; its operations may be called from any thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API IProductInfo {
public:
    // The registered object, or null before any exists.
    static IProductInfo* Instance();

    // The product's name as users see it ("Frame Designer").
    virtual CString GetProductName() const = 0;
    // The product's version text ("2026 v1.2").
    virtual CString GetProductVersion() const = 0;

protected:
    IProductInfo();
    IProductInfo(const IProductInfo& other);
    IProductInfo& operator=(const IProductInfo&) = default;
    virtual ~IProductInfo();
};

}  // namespace zel
