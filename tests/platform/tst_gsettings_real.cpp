// Applies a wallpaper through the real gsettings tool against the real GNOME
// background schema, with a temporary home and GLib's keyfile backend, so no
// user's desktop is touched, and reads the keys back with gsettings itself.

#include "platform/desktop_wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The system channel without the session bus: the portal must not answer for
// a desktop this test pretends to have.
class NoBusChannel : public SystemDesktopChannel {
public:
    DBusResult CallDBus(const DBusCall&) override { return {false, "no session bus in this test"}; }
};

QString GsettingsGet(const QString& schema, const QString& key)
{
    QProcess p;
    p.start("gsettings", {"get", schema, key});
    if (!p.waitForFinished(15000) || p.exitCode() != 0)
        return QString("<failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestGsettingsReal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void appliesToGnomeSchema_data();
    void appliesToGnomeSchema();
    void missingSchemaIsReportedNotFatal();

private:
    QTemporaryDir m_home;
    const QString m_schema = "org.gnome.desktop.background";
};

void TestGsettingsReal::initTestCase()
{
    if (QStandardPaths::findExecutable("gsettings").isEmpty())
        QSKIP("gsettings is not installed (Debian package libglib2.0-bin)");
    QVERIFY(m_home.isValid());
    // Every gsettings run inherits these: a throwaway home whose keyfile
    // ($XDG_CONFIG_HOME/glib-2.0/settings/keyfile) keeps values between runs.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toLocal8Bit());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    QProcess p;
    p.start("gsettings", {"list-keys", m_schema});
    QVERIFY(p.waitForFinished(15000));
    QVERIFY2(p.exitCode() == 0, "the GNOME background schema is missing (Debian package gsettings-desktop-schemas)");
}

void TestGsettingsReal::appliesToGnomeSchema_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::newRow("Right") << "000"
                           << "'zoom'"
                           << "wallpaper.bmp";
    QTest::newRow("Tiled, alternate name with a quote") << "1"
                                                        << "'wallpaper'"
                                                        << "it's wallpaper-alt.bmp";
    QTest::newRow("Stretched") << "2"
                               << "'stretched'"
                               << "wallpaper.bmp";
}

void TestGsettingsReal::appliesToGnomeSchema()
{
    QFETCH(QString, code);
    QFETCH(QString, option);
    QFETCH(QString, file);
    const QString path = m_home.filePath(".local/share/fotavel/" + file);
    NoBusChannel channel;
    const DesktopApplyResult r = ApplyDesktopWallpaper(Desktop::Gnome, path, PlacementFromCode(code), channel);
    QVERIFY2(r.applied, qPrintable(r.error));
    QCOMPARE(r.route, QString("GNOME (gsettings)"));

    // GLib prints a string holding a single quote between double quotes.
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QString printed = uri.contains('\'') ? '"' + uri + '"' : '\'' + uri + '\'';
    QCOMPARE(GsettingsGet(m_schema, "picture-uri"), printed);
    QCOMPARE(GsettingsGet(m_schema, "picture-uri-dark"), printed);
    QCOMPARE(GsettingsGet(m_schema, "picture-options"), option);
    QVERIFY(QFile::exists(m_home.filePath(".config/glib-2.0/settings/keyfile")));
}

void TestGsettingsReal::missingSchemaIsReportedNotFatal()
{
    NoBusChannel channel;
    const DesktopApplyResult r
        = ApplyDesktopWallpaper(Desktop::Cinnamon, m_home.filePath("w.bmp"), WallpaperPlacement::Center, channel);
    if (r.applied)
        QSKIP("this machine has the Cinnamon schema installed");
    QVERIFY2(r.error.contains("org.cinnamon.desktop.background is not installed"), qPrintable(r.error));
    QVERIFY2(r.error.contains("Cinnamon"), qPrintable(r.error));
}

QTEST_GUILESS_MAIN(TestGsettingsReal)
#include "tst_gsettings_real.moc"
