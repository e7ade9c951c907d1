#include "app/Unit1.h"

#include <QApplication>

// The program takes no command-line arguments: Qt's own options aside,
// whatever is passed is ignored.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotavel"));
    TForm1 form;
    form.show();
    return app.exec();
}
