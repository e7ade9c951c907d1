/*
 * Runs whole wallpaper installs against a fake desktop channel that records the tool and D-Bus
 * calls it receives. An install writes the picture file, then the settings, then asks the desktop,
 * and the tests make these stages fail in turn to check what the earlier ones leave behind. Before
 * each test a fresh temporary folder gets a settings file that points the wallpaper into it. Later
 * installs in a test depend on earlier ones, because the recorded wallpaper decides the next file
 * name.
 */
#include "fake_desktop_channel.h"

#include "platform/user_registry.h"
#include "platform/wallpaper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The single red pixel in the top left corner makes a flipped or mirrored picture detectable; a
// plain fill would look the same either way.
QImage Page(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(10, 120, 230));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    return img;
}

// The 32-bit BMP's header fields the desktop reads.
struct BmpHeader {
    // The zeros double as the failure result, which no expected size or depth matches.
    int width = 0;
    int height = 0;
    int bits = 0;
};

// Parses the bytes directly instead of through QImage, so the stored values are checked and not
// what a decoder makes of them. A file that can't be opened, is too short or lacks the "BM" mark
// gives all zeros.
BmpHeader ReadBmpHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // 14 bytes of file header plus 40 of info header; the offsets 18, 22 and 28 below count from
    // the start of the file.
    const QByteArray h = f.read(54);
    if (h.size() < 54 || !h.startsWith("BM"))
        return {};
    return {qFromLittleEndian<qint32>(h.constData() + 18), qFromLittleEndian<qint32>(h.constData() + 22),
        qFromLittleEndian<quint16>(h.constData() + 28)};
}

} // namespace

class TestWallpaperInstall : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesFileSettingsAndApplies();
    void alternatesFileNames();
    void settingOverridesLocation();
    void fileFailureWritesNoSettings();
    void settingsFailureAsksNoDesktop();
    void unreachableDesktopKeepsFileAndSettings();

private:
    // Replaced in init(), which deletes the previous test's folder with all it holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_registry;
    QString m_base;

    void OverrideBase() // every test writes inside its own folder
    {
        // WriteRegistryStrings returns an empty string on success and an error text otherwise.
        QVERIFY(WriteRegistryStrings(m_registry, kFotavelKey, {{kWallpaperFileValue, m_base}}).isEmpty());
    }
};

// Qt Test calls this before each test function. The paths must be set before OverrideBase() uses
// them. The data folder is not created here, so an install has to create it.
void TestWallpaperInstall::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_registry = m_dir->filePath("config/fotavel/registry.ini");
    m_base = m_dir->filePath("data/wallpaper.bmp");
    OverrideBase();
}

void TestWallpaperInstall::writesFileSettingsAndApplies()
{
    FakeDesktopChannel channel;
    const WallpaperOutcome out = InstallWallpaper(Page(64, 40), "1", m_registry, Desktop::Kde, channel);
    QCOMPARE(int(out.result), int(WallpaperOutcome::Result::Applied));
    // Nothing is recorded yet, so the first install takes the base name itself.
    QCOMPARE(out.file, m_base);
    QVERIFY2(out.message.contains("KDE Plasma"), qPrintable(out.message));

    const BmpHeader h = ReadBmpHeader(out.file);
    QCOMPARE(h.width, 64);
    QCOMPARE(h.height, 40);
    QCOMPARE(h.bits, 32);
    const QImage back(out.file);
    QCOMPARE(back.size(), QSize(64, 40));
    // The mask drops alpha, leaving only the colour to compare. Red at the top left shows that the
    // bottom-up rows were stored in the right order.
    QCOMPARE(back.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    QCOMPARE(back.pixel(5, 5) & 0xFFFFFF, qRgb(10, 120, 230) & 0xFFFFFF);

    QCOMPARE(ReadRegistryString(m_registry, kDesktopKey, kWallpaperValue), m_base);
    QCOMPARE(ReadRegistryString(m_registry, kDesktopKey, kTileWallpaperValue), QString("1"));
    // The file really is grouped as the registry nests it.
    QSettings raw(m_registry, QSettings::IniFormat);
    QCOMPARE(raw.value("Control Panel/desktop/TileWallpaper").toString(), QString("1"));

    QCOMPARE(channel.buses.size(), 1);
    // value(0) gives an empty QVariant if there are no arguments, so a missing one fails the check
    // instead of indexing out of range.
    QVERIFY(channel.buses[0].arguments.value(0).toString().contains(QUrl::fromLocalFile(m_base).toString()));
}

void TestWallpaperInstall::alternatesFileNames()
{
    FakeDesktopChannel channel;
    const QString alt = m_dir->filePath("data/wallpaper-alt.bmp");
    QStringList files;
    // Three installs are the fewest that show the name moving to the alternate and back to the
    // base.
    for (const QString code : {"000", "00", "0"}) {
        const WallpaperOutcome out = InstallWallpaper(Page(8, 8), code, m_registry, Desktop::Unknown, channel);
        QCOMPARE(int(out.result), int(WallpaperOutcome::Result::Applied));
        files << out.file;
        // Only the file the desktop shows is left.
        QCOMPARE(QDir(m_dir->filePath("data")).entryList(QDir::Files), QStringList {QFileInfo(out.file).fileName()});
        // The code is stored as given: "000" must not shrink to "0", since the two mean different
        // placements.
        QCOMPARE(ReadRegistryString(m_registry, kDesktopKey, kTileWallpaperValue), code);
    }
    QCOMPARE(files, (QStringList {m_base, alt, m_base}));
    // Each request named a different picture than the one before.
    QCOMPARE(channel.buses.size(), 3);
    // The count check above returns from the test on failure, so these indexes exist.
    QVERIFY(channel.buses[0].arguments[1] != channel.buses[1].arguments[1]);
    QVERIFY(channel.buses[1].arguments[1] != channel.buses[2].arguments[1]);
}

void TestWallpaperInstall::settingOverridesLocation()
{
    // Without the override the file goes to the user's data folder.
    QVERIFY(DefaultWallpaperFile().endsWith("/fotavel/wallpaper.bmp"));
    QVERIFY(DefaultUserRegistryFile().endsWith("/fotavel/registry.ini"));
    // This file is never created, so no override can be found and the default location applies.
    const QString emptyRegistry = m_dir->filePath("none.ini");
    QCOMPARE(WallpaperBaseFile(emptyRegistry), DefaultWallpaperFile());

    const QString custom = m_dir->filePath("elsewhere/desk.bmp");
    // Replaces the value that init() stored under the same key.
    QVERIFY(WriteRegistryStrings(m_registry, kFotavelKey, {{kWallpaperFileValue, custom}}).isEmpty());
    FakeDesktopChannel channel;
    const WallpaperOutcome out = InstallWallpaper(Page(4, 4), "2", m_registry, Desktop::Unknown, channel);
    QCOMPARE(out.file, custom);
    QVERIFY(QFile::exists(custom));
    // With the base file already in use, "-alt" goes in before the extension.
    QCOMPARE(NextWallpaperFile(custom, custom), m_dir->filePath("elsewhere/desk-alt.bmp"));
}

void TestWallpaperInstall::fileFailureWritesNoSettings()
{
    QVERIFY(QDir().mkpath(m_base)); // a folder where the file should go
    FakeDesktopChannel channel;
    const WallpaperOutcome out = InstallWallpaper(Page(8, 8), "1", m_registry, Desktop::Gnome, channel);
    QCOMPARE(int(out.result), int(WallpaperOutcome::Result::FileFailed));
    QVERIFY2(out.message.contains(m_base), qPrintable(out.message));
    // init() stored only the location override, so a wallpaper value here could come only from the
    // failed install.
    QVERIFY(ReadRegistryString(m_registry, kDesktopKey, kWallpaperValue).isEmpty());
    QVERIFY(channel.tools.isEmpty() && channel.buses.isEmpty());
}

void TestWallpaperInstall::settingsFailureAsksNoDesktop()
{
    // The settings file's folder is read-only in effect: the file is a folder.
    const QString registry = m_dir->filePath("blocked.ini");
    QVERIFY(QDir().mkpath(registry));
    FakeDesktopChannel channel;
    const WallpaperOutcome out = InstallWallpaper(Page(8, 8), "0", registry, Desktop::Gnome, channel);
    QCOMPARE(int(out.result), int(WallpaperOutcome::Result::SettingsFailed));
    // The picture was written before the settings failed, and it stays on disk.
    QVERIFY(QFile::exists(out.file));
    QVERIFY2(out.message.contains(registry), qPrintable(out.message));
    QVERIFY(channel.tools.isEmpty() && channel.buses.isEmpty());
    QFile::remove(out.file);
}

void TestWallpaperInstall::unreachableDesktopKeepsFileAndSettings()
{
    FakeDesktopChannel channel;
    // Both ways to a desktop fail: tools give a default result, D-Bus an explicit refusal.
    channel.toolAnswer = [](const FakeDesktopChannel::ToolCall&) { return ToolResult {}; };
    channel.dbusAnswer = [](const DBusCall&) { return DBusResult {false, "no session bus"}; };
    // A first, applied wallpaper must survive a failed second one.
    FakeDesktopChannel good;
    // This install takes the base name, which pushes the next one to the alternate name. Without
    // it there would be no older picture to lose.
    QCOMPARE(int(InstallWallpaper(Page(8, 8), "1", m_registry, Desktop::Unknown, good).result),
        int(WallpaperOutcome::Result::Applied));

    const WallpaperOutcome out = InstallWallpaper(Page(8, 8), "2", m_registry, Desktop::Xfce, channel);
    QCOMPARE(int(out.result), int(WallpaperOutcome::Result::DesktopFailed));
    QVERIFY2(
        out.message.startsWith(QString("The wallpaper was saved as %1 and recorded in the settings.").arg(out.file)),
        qPrintable(out.message));
    QVERIFY2(out.message.contains("XFCE") && out.message.contains("xfconf-query"), qPrintable(out.message));
    QVERIFY(QFile::exists(out.file));
    QVERIFY(QFile::exists(m_base)); // still what the desktop shows
    // A desktop failure undoes nothing: the settings already name the new file, and the older one
    // is not removed as it is after a successful install.
    QCOMPARE(ReadRegistryString(m_registry, kDesktopKey, kWallpaperValue), out.file);
    QCOMPARE(ReadRegistryString(m_registry, kDesktopKey, kTileWallpaperValue), QString("2"));
}

QTEST_GUILESS_MAIN(TestWallpaperInstall)
#include "tst_wallpaper_install.moc"
