#include "DiskFull.h"
#include "core/Profile.h"
#include "core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Writer
{
    const char *what;
    std::function<QString(const QString &path)> save; // the reason of a failure
};

const QByteArray Old = "[KALMIRZR]\r\nSPRACHE=English\r\n";

// The program's ways of rewriting a file, small content (under the file's buffer) and large.
const Writer Writers[] = {
    {"a few bytes", [](const QString &p) { return kzr::core::saveFile(p, QByteArray(40, 'x')); }},
    {"more than the buffer",
     [](const QString &p) { return kzr::core::saveFile(p, QByteArray(40000, 'x')); }},
    {"a writer function",
     [](const QString &p) {
         return kzr::core::saveFile(p, [](QIODevice &out) { return out.write("abc", 3) == 3; });
     }},
    {"a configuration key",
     [](const QString &p) { return kzr::core::writeProfileString("KALMIRZR", "COM", "2", p); }},
};

// A save that cannot be written says why and leaves the old file byte for byte, with no
// temporary beside it.
TEST(SaveFile, FullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KALMIRZRconnect.INI");
    for (const Writer &w : Writers) {
        SCOPED_TRACE(w.what);
        Write(path, Old);
        QString reason;
        {
            DiskFull full;
            reason = w.save(path);
        }
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(ReadAll(path), Old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"KALMIRZRconnect.INI"});
        // With room again the same save succeeds.
        EXPECT_EQ(w.save(path), "");
        EXPECT_NE(ReadAll(path), Old);
    }
}

// The same on a real file system that has run full: a small tmpfs mounted by the test (where
// the test may mount one).
TEST(SaveFile, FullFileSystemKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    if (mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this test may not mount a file system";
    const QString path = dir.filePath("REPORTTEXT.txt");
    Write(path, Old);
    {
        QFile filler(dir.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    for (const Writer &w : Writers) {
        SCOPED_TRACE(w.what);
        EXPECT_FALSE(w.save(path).isEmpty());
        EXPECT_EQ(ReadAll(path), Old);
    }
    umount(folder.constData());
}

} // namespace
