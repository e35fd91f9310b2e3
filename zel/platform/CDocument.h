// zel::CDocument: the host's document. The library only identifies documents
// by address and asks for their path; hosts derive from it. Owned by the host.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API CDocument {
public:
    CDocument() = default;
    explicit CDocument(const CString& pathName) : m_pathName(pathName) {}
    virtual ~CDocument();
    virtual CString GetPathName() const { return m_pathName; }
    virtual void SetPathName(const CString& pathName) { m_pathName = pathName; }

private:
    CString m_pathName;
};

}  // namespace zel
