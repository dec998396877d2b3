// The root of the framework's non-window classes: run-time class information.
#pragma once

struct CRuntimeClass {
    const char* m_lpszClassName;
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
};

inline const CRuntimeClass* CObject::GetRuntimeClass() const {
    static const CRuntimeClass info = {"CObject"};
    return &info;
}
