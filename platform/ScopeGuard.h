// Runs a release when its scope ends, on every path out of it: for the surfaces, bitmaps and
// selections the layer hands out as plain handles.
#pragma once

#include <utility>

template <class Release>
class ScopeGuard {
public:
    explicit ScopeGuard(Release release) : m_release(std::move(release)) {}
    ~ScopeGuard() { m_release(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Release m_release;
};
