// Out-of-line virtual destructors: one home for the vtables of the host-facing
// platform classes.
#include "zel/platform/CDC.h"
#include "zel/platform/CDocument.h"
#include "zel/platform/CWnd.h"

namespace zel {

CDocument::~CDocument() = default;
CWnd::~CWnd() = default;
CDC::~CDC() = default;

}  // namespace zel
