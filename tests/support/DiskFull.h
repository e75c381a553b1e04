#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process can grow: every write of a byte fails with EFBIG, as
// writes fail on a full disk, whoever runs the test (root included, whom permissions do not
// stop). Files keep what they held.
class DiskFull
{
public:
    DiskFull()
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not the end of the process
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit none = m_limit;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int) = nullptr;
};
