#pragma once

#include <QString>

#include <mutex>

namespace kzr::core {

// A shared library opened the first time a file needs it. The spreadsheet and PDF libraries
// (with OpenSSL's libcrypto behind libzip and libxlsxwriter) would otherwise be loaded and
// relocated at every start of the program, though most sessions write no such file.
class LazyLibrary
{
public:
    explicit LazyLibrary(const char *soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // Opens the library once; after a failure, false with the loader's reason every time.
    bool open(QString *error);
    // A function of the opened library. One that is missing means a broken installation: the
    // program ends with a message naming it rather than calling through nothing.
    void *function(const char *name);

private:
    const char *m_soname;
    std::mutex m_opening;
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace kzr::core

// The function `name` of `library` (an expression giving a LazyLibrary that has been opened),
// typed as its header declares it and looked up once per place it is called from.
#define KZR_LAZY(library, name)                                                                    \
    ([]() {                                                                                        \
        static const auto found = reinterpret_cast<decltype(&name)>((library).function(#name));    \
        return found;                                                                              \
    }())
