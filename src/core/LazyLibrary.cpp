/*
 * Opens a shared library on first use under a mutex, and looks up its functions with dlsym, ending
 * the program on a missing one.
 */
#include "core/LazyLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace kzr::core {

bool LazyLibrary::open(QString *error)
{
    const std::lock_guard lock(m_opening);
    // The error is kept, so a failed load is never retried and every later call reports the same
    // reason.
    if (!m_handle && m_error.isEmpty()) {
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_error = QStringLiteral("the library %1 could not be loaded: %2")
                          .arg(QString::fromLocal8Bit(m_soname), QString::fromLocal8Bit(dlerror()));
    }
    if (error)
        *error = m_error;
    return m_handle != nullptr;
}

void *LazyLibrary::function(const char *name)
{
    void *found = m_handle ? dlsym(m_handle, name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "KALMIRZR Connect: %s has no function %s; reinstall the program.\n",
                     m_soname, name);
        std::abort();
    }
    return found;
}

} // namespace kzr::core
