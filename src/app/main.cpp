#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotavel"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Fotavel"));
    window.show();
    return app.exec();
}
