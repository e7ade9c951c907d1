// Installs the build into a temporary prefix, as `cmake --install` does for a
// user, and checks the tree the desktop reads: the programs, the menu entry,
// the icons, the AppStream description and the manual page, with the
// desktop's own validators.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One real install is made in initTestCase, and the other slots then look only at that tree, so a
// failed install stops the run before any of them starts. RunProgram runs the install and the two
// validators to their end and hands back their output for the failure messages. The slots that
// start the installed programs use QProcess directly, because they need a changed environment,
// separate output channels or a process that stays alive. Paths pass through Installed, which puts
// the temporary prefix in front. The _data slots supply the rows for the test of the same name.
const QString kAppId = QStringLiteral("org.fotavel.Fotavel");

// finished has to be tested before exitCode: the code means nothing if the program did not start,
// crashed or ran out of time.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
};

// Blocks for at most 120 seconds. Standard error is merged into out, so a failing tool's messages
// reach the test log whichever channel it writes to. A process still running at the time limit is
// killed when the local QProcess is destroyed.
Run RunProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run run;
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAll();
    return run;
}

} // namespace

// m_prefix lives as long as the test object, so the slots share one installed tree, and it is
// deleted at the end.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix;

    QString Installed(const QString& relative) const { return QDir(m_prefix.path()).filePath(relative); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // --prefix overrides the prefix the build was configured with, so nothing is written to
        // the system. Both macros must be string literals, as QStringLiteral takes nothing else.
        const Run install = RunProgram(QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(FOTAVEL_BUILD_DIR), QStringLiteral("--prefix"),
                m_prefix.path()});
        QVERIFY2(install.finished && install.exitCode == 0, install.out.constData());
    }

    void installsFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("iconSize"); // 0: not a PNG icon
        QTest::newRow("program") << QStringLiteral("bin/fotavel") << 0;
        QTest::newRow("batch program") << QStringLiteral("bin/fotavel-cli") << 0;
        QTest::newRow("menu entry") << QStringLiteral("share/applications/%1.desktop").arg(kAppId) << 0;
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId) << 0;
        QTest::newRow("manual page") << QStringLiteral("share/man/man1/fotavel-cli.1") << 0;
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId) << 0;
        for (const int size : {16, 32, 48, 64, 128, 256, 512}) {
            // arg(size) fills both %1 places, then the id fills %2: 16 gives
            // share/icons/hicolor/16x16/apps/org.fotavel.Fotavel.png.
            const QString path = QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size))) << path << size;
        }
    }
    void installsFile()
    {
        QFETCH(QString, path);
        QFETCH(int, iconSize);
        const QFileInfo file(Installed(path));
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        QVERIFY(file.size() > 0);
        if (path.startsWith(QLatin1String("bin/")))
            QVERIFY(file.isExecutable());
        // A PNG that cannot be decoded gives a null image of size 0 x 0, so the size comparison
        // catches it too.
        if (iconSize > 0) {
            const QImage icon(file.filePath());
            QCOMPARE(icon.size(), QSize(iconSize, iconSize));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    // The menu entry opens JPEG photos, sits under Graphics and Photography
    // and passes the file it is given.
    void desktopEntryValidates()
    {
        const QString entry = Installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
        const Run validate = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.finished, "desktop-file-validate did not run (package desktop-file-utils)");
        // Output must be empty as well, since the validator can print warnings or hints and still
        // exit with 0.
        QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(), validate.out.constData());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whole lines are compared, so one more category or another order of the same ones fails.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const char* line :
            {"Exec=fotavel %f", "MimeType=image/jpeg;", "Categories=Graphics;Photography;", "Icon=org.fotavel.Fotavel"})
            QVERIFY2(lines.contains(line), line);
    }

    void metainfoValidates()
    {
        const QString metainfo = Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
        const Run validate = RunProgram(
            QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(validate.finished, "appstreamcli did not run (package appstream)");
        // Only the exit code decides here; remarks that leave it at 0 are accepted.
        QVERIFY2(validate.exitCode == 0, validate.out.constData());
        QFile file(metainfo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<screenshot type=\"default\">"));
        // The closing quote is part of the searched text, so a version 1.2 would not be satisfied
        // by an entry for 1.20.
        QVERIFY(text.contains("<release version=\"" FOTAVEL_PROJECT_VERSION "\""));
    }

    // Each command of fotavel-cli has its section, from its own help.
    void manualPageHasEveryCommand()
    {
        QFile file(Installed(QStringLiteral("share/man/man1/fotavel-cli.1")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray page = file.readAll();
        QVERIFY(page.startsWith(".TH FOTAVEL\\-CLI 1"));
        // For exif the page must hold the heading .SS exif, then .nf, then the usage line, with
        // nothing between them. The hyphen of the program name is written as \- in the page's
        // source, hence the doubled backslash.
        for (const char* command : {"exif", "lunar", "holidays", "page", "sheet", "calendar"})
            QVERIFY2(page.contains(QByteArray(".SS ") + command + "\n.nf\nUsage: fotavel\\-cli " + command), command);
    }

    void versionOption_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("fotavel") << QStringLiteral("bin/fotavel")
                                 << QByteArray("Fotavel " FOTAVEL_PROJECT_VERSION "\n");
        QTest::newRow("fotavel-cli") << QStringLiteral("bin/fotavel-cli")
                                     << QByteArray("fotavel-cli " FOTAVEL_PROJECT_VERSION "\n");
    }
    // Printed without a display: the variable that names one is dropped.
    void versionOption()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, expected);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, as a platform set for the test run could let the program start
        // without a display and hide that it needs one.
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        process.setProcessEnvironment(environment);
        process.start(Installed(program), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // The output must match to the last newline; standard error is not looked at.
        QCOMPARE(process.readAllStandardOutput(), expected);
    }

    // A start with something that is neither a photo nor a folder says so
    // with every photo name the file list shows, and the window stays open.
    // The name's control characters reach the terminal escaped.
    void refusedArgumentNamesThePhotoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("plain") << QStringLiteral("notes.txt") << QByteArray("notes.txt");
        // The backslash in the name is itself shown as \x5C, so a real one cannot be mistaken for
        // the start of an escape. Printable characters such as ]0; stay as they are.
        QTest::newRow("escape sequence") << QStringLiteral("notes\x1b]0;owned\x07\\.txt")
                                         << QByteArray("notes\\x1B]0;owned\\x07\\x5C.txt");
    }

    void refusedArgumentNamesThePhotoNames()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, shown);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString notes = home.filePath(name);
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hello") == 5);
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Home and configuration folders point into the temporary folder, which keeps the user's
        // own settings out of the run.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(".config"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home.path());
        // waitForReadyRead reports only the current read channel; without this the loop below
        // would wait on standard output.
        process.setReadChannel(QProcess::StandardError);
        process.start(Installed(QStringLiteral("bin/fotavel")), {notes});
        // Qt may warn first (no runtime folder): the line is looked for.
        const QByteArray expected = "fotavel: " + QFile::encodeName(home.path()) + '/' + shown
            + " is neither a JPEG photo (*.jpg;*.jpeg) nor a folder\n";
        QByteArray err;
        // The message may arrive in pieces, so they are gathered until its end is seen. The 20
        // seconds apply to each wait, not to the whole loop, which also ends if the program exits.
        while (!err.contains(" nor a folder\n") && process.waitForReadyRead(20000))
            err += process.readAllStandardError();
        // Checked before kill, as this is what shows that the program went on running after the
        // message.
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        QVERIFY2(err.contains(expected), err.constData());
    }
};

// The test needs no display itself: QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
