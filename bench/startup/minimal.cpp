// The yardstick for the program's start-up: the least a Qt Widgets program
// does to reach the same point, a main window shown maximized and an idle
// event loop. It quits there when ZINTRA_QUIT_WHEN_IDLE is set, exactly as
// the program does, so both are timed from launch to the same moment.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setCentralWidget(new QLabel(QStringLiteral("Minimal"), &window));
    window.showMaximized();
    if (qEnvironmentVariableIsSet("ZINTRA_QUIT_WHEN_IDLE"))
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return application.exec();
}
