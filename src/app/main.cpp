#include "app/Unit1.h"
#include "output/terminal_text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The desktop entry's and the icons' name.
constexpr auto kApplicationId = "org.fotavel.Fotavel";

void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Builds photo pages, contact sheets and calendar pages from a folder of JPEG photos.\n"
                       "Without an argument the lists open on the current directory."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PHOTO|FOLDER"),
        QStringLiteral("A JPEG photo (*.jpg) to open, its folder listed and its page built, or a folder to list."),
        QStringLiteral("[PHOTO|FOLDER]"));
}

// --help and --version only print: they need no display, so they are
// answered before the window's application (which needs one) is made.
bool OnlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

void SetApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Fotavel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOTAVEL_VERSION));
}

} // namespace

// fotavel [PHOTO | FOLDER], besides Qt's own options.
int main(int argc, char** argv)
{
    if (OnlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        SetApplicationNames();
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        parser.process(app);
        return 0;
    }
    QApplication app(argc, argv);
    SetApplicationNames();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kApplicationId)));
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(app);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        std::fputs("fotavel: give at most one photo or folder\n", stderr);
        return 2;
    }
    TForm1 form;
    form.show();
    if (!paths.isEmpty() && !form.OpenPath(paths.front())) {
        // The name's own bytes, its control characters escaped: a file
        // manager may hand over any name.
        const std::string name = EscapePath(QFile::encodeName(QDir::toNativeSeparators(paths.front())).toStdString());
        std::fprintf(
            stderr, "fotavel: %s is neither a JPEG photo (%s) nor a folder\n", name.c_str(), qPrintable(kPhotoMask));
    }
    return app.exec();
}
