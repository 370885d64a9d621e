// Run-time class records: the name, size and base of a class and, for
// classes declared with DECLARE_DYNCREATE, a factory. Document templates
// create documents, frames and views through them.
#pragma once

#include "platform/WinTypes.h"

// Gives classes a run-time identity without relying on C++ RTTI. The DECLARE macros add a static
// record and a virtual GetRuntimeClass to a class, and the matching IMPLEMENT macros define them
// in one source file. Each record points at its base's record, so the records form a chain that
// follows the inheritance given to the macros.
class CObject;

// Field order matters: KQ_IMPLEMENT_RUNTIMECLASS fills the record by position.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    // Null for a class implemented with IMPLEMENT_DYNAMIC.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or nullptr when it has no factory.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    // Virtual because factories hand objects out as CObject*, and deleting one through that
    // pointer must run the derived destructor.
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
};

// Pastes the name, so RUNTIME_CLASS(CView) becomes &CView::classCView; a name qualified with a
// namespace would not paste into a valid member.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public for whatever follows it in the class. A derived class without the
// macro reports its nearest declaring base.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define KQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, factory)                                  \
    const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), 0xFFFF,  \
                                                         factory, RUNTIME_CLASS(base_name)};       \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_name)                                                   \
    KQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

// Needs a class that is not abstract and can be constructed without arguments.
#define IMPLEMENT_DYNCREATE(class_name, base_name)                                                 \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    KQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)
