// The smallest Qt Widgets program that shows a main window, started and ended like the program.
// With "--text" the window holds one line of text, so it pays for the font set-up as every
// window with text does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        window.setCentralWidget(new QLabel("KALMIRZR Connect"));
    window.show();
    QTimer::singleShot(0, &app, [] { std::_Exit(0); });
    return QApplication::exec();
}
