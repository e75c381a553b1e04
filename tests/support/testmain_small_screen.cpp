#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Window tests on a headless screen of 1366 x 768, the smallest laptop screen the windows are
// made for. A platform named in QT_QPA_PLATFORM other than the plain headless one is kept.
int main(int argc, char **argv)
{
    QTemporaryFile screens(QDir::tempPath() + "/kzr-screen-XXXXXX.json");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        if (!screens.open())
            return 1;
        screens.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,
                          "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
