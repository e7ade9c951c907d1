/*
 * Runs ApplyDesktopWallpaper against a FakeDesktopChannel and checks the commands and D-Bus calls
 * it issues, so no real desktop is changed. A test scripts the answers, applies one file and then
 * compares the recorded calls with literal expectations. GNOME, Cinnamon and MATE go through
 * gsettings, XFCE through xfconf-query and KDE through a plasmashell script, while the desktop
 * portal serves unknown desktops and takes over when a gsettings schema is missing. Desktop
 * detection and GVariant quoting are checked directly, without a channel.
 */
#include "fake_desktop_channel.h"

#include "platform/desktop_wallpaper.h"

#include <QtTest>

namespace {

// The space and the apostrophe are deliberate: the URI form turns the space into %20 but keeps the
// apostrophe, so both forms still need escaping when they are quoted for gsettings.
const QString kFile = QStringLiteral("/home/u/.local/share/fotavel/wall paper's.bmp");
const QString kUri = QStringLiteral("file:///home/u/.local/share/fotavel/wall%20paper's.bmp");

// gsettings answering list-keys for the schemas a test installs.
std::function<ToolResult(const FakeDesktopChannel::ToolCall&)> GsettingsWith(
    const QString& schema, const QStringList& keys)
{
    // Captures by value, because the returned function is called after the parameters are gone.
    // Only list-keys for the given schema succeeds; for another schema it exits with 1 and an
    // error text. Other commands, such as set, succeed with no output.
    return [=](const FakeDesktopChannel::ToolCall& call) {
        if (call.arguments.value(0) == "list-keys")
            return call.arguments.value(1) == schema
                ? ToolResult {true, 0, keys.join('\n') + '\n', {}}
                : ToolResult {true, 1, {}, QString("No such schema \"%1\"\n").arg(call.arguments.value(1))};
        return ToolResult {true, 0, {}, {}};
    };
}

QStringList SetCalls(const FakeDesktopChannel& channel)
{
    QStringList out;
    for (const auto& call : channel.tools)
        if (call.arguments.value(0) == "set")
            out << call.arguments.mid(1).join(' ');
    return out;
}

DBusResult NoBus(const DBusCall&)
{
    return {false, "no session bus"};
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. The slots that apply a
// wallpaper build their own channel, so recorded calls do not carry over from one test or row to
// the next.
class TestDesktopWallpaper : public QObject {
    Q_OBJECT

private slots:
    void detectsDesktop_data();
    void detectsDesktop();
    void gsettingsDesktops_data();
    void gsettingsDesktops();
    void gnomeBefore42HasNoDarkKey();
    void missingSchemaFallsBackToPortal();
    void unreachableDesktopExplains();
    void xfceSetsEveryBackdrop();
    void xfceWithoutBackdropsCreatesFirst();
    void plasmaScript_data();
    void plasmaScript();
    void unknownDesktopUsesPortal();
    void gvariantQuoting();
};

// The input is a colon-separated list read from left to right, without regard to case, and the
// first entry that is recognised wins. In "Pantheon:KDE:GNOME" the first entry is passed over and
// KDE decides, although GNOME follows. The enum travels as int, which QTest can store and print
// without a metatype declaration.
void TestDesktopWallpaper::detectsDesktop_data()
{
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<int>("desktop");
    QTest::newRow("GNOME") << "GNOME" << int(Desktop::Gnome);
    QTest::newRow("Ubuntu") << "ubuntu:GNOME" << int(Desktop::Gnome);
    QTest::newRow("Unity") << "Unity" << int(Desktop::Gnome);
    QTest::newRow("Cinnamon") << "X-Cinnamon" << int(Desktop::Cinnamon);
    QTest::newRow("MATE") << "MATE" << int(Desktop::Mate);
    QTest::newRow("XFCE lower case") << "xfce" << int(Desktop::Xfce);
    QTest::newRow("KDE") << "KDE" << int(Desktop::Kde);
    QTest::newRow("first known entry decides") << "Pantheon:KDE:GNOME" << int(Desktop::Kde);
    QTest::newRow("empty entries") << "::XFCE:" << int(Desktop::Xfce);
    QTest::newRow("unknown") << "sway" << int(Desktop::Unknown);
    QTest::newRow("unset") << "" << int(Desktop::Unknown);
}

void TestDesktopWallpaper::detectsDesktop()
{
    QFETCH(QString, xdg);
    QFETCH(int, desktop);
    QCOMPARE(int(DetectDesktop(xdg)), desktop);
}

void TestDesktopWallpaper::gsettingsDesktops_data()
{
    QTest::addColumn<int>("desktop");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("sets");

    const QString gnome = "org.gnome.desktop.background";
    const QStringList gnomeKeys = {"color-shading-type", "picture-options", "picture-uri", "picture-uri-dark"};
    // Expected values are built with GVariantString itself; gvariantQuoting checks that function
    // against literals.
    const QString uri = GVariantString(kUri);
    // The lists are compared whole, so order counts: picture-options is written before the picture
    // keys. The code column passes through PlacementFromCode, which is how "000" ends as 'zoom'
    // and "00" as 'centered'.
    QTest::newRow("GNOME, Right zooms") << int(Desktop::Gnome) << "000" << gnome << gnomeKeys
                                        << QStringList {gnome + " picture-options 'zoom'",
                                               gnome + " picture-uri " + uri, gnome + " picture-uri-dark " + uri};
    QTest::newRow("GNOME, Auto centres") << int(Desktop::Gnome) << "00" << gnome << gnomeKeys
                                         << QStringList {gnome + " picture-options 'centered'",
                                                gnome + " picture-uri " + uri, gnome + " picture-uri-dark " + uri};
    QTest::newRow("GNOME, Tiled") << int(Desktop::Gnome) << "1" << gnome << gnomeKeys
                                  << QStringList {gnome + " picture-options 'wallpaper'", gnome + " picture-uri " + uri,
                                         gnome + " picture-uri-dark " + uri};
    const QString cinnamon = "org.cinnamon.desktop.background";
    QTest::newRow("Cinnamon, Stretched") << int(Desktop::Cinnamon) << "2" << cinnamon
                                         << QStringList {"picture-options", "picture-uri"}
                                         << QStringList {cinnamon + " picture-options 'stretched'",
                                                cinnamon + " picture-uri " + uri};
    const QString mate = "org.mate.background";
    // MATE's key holds a plain path, so the expected value is made from kFile and keeps its space,
    // where the other desktops get the percent-encoded URI.
    QTest::newRow("MATE takes a path") << int(Desktop::Mate) << "0" << mate
                                       << QStringList {"picture-filename", "picture-options"}
                                       << QStringList {mate + " picture-options 'centered'",
                                              mate + " picture-filename " + GVariantString(kFile)};
}

void TestDesktopWallpaper::gsettingsDesktops()
{
    QFETCH(int, desktop);
    QFETCH(QString, code);
    QFETCH(QString, schema);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, sets);
    FakeDesktopChannel channel;
    channel.toolAnswer = GsettingsWith(schema, keys);
    const DesktopApplyResult r = ApplyDesktopWallpaper(Desktop(desktop), kFile, PlacementFromCode(code), channel);
    QVERIFY2(r.applied, qPrintable(r.error));
    QVERIFY(r.route.contains("gsettings"));
    // The schema is looked up before anything is set.
    QCOMPARE(channel.tools.first().program, QString("gsettings"));
    QCOMPARE(channel.tools.first().arguments, (QStringList {"list-keys", schema}));
    QCOMPARE(SetCalls(channel), sets);
    // Once gsettings has succeeded the portal must not be asked as well.
    QVERIFY(channel.buses.isEmpty());
}

void TestDesktopWallpaper::gnomeBefore42HasNoDarkKey()
{
    FakeDesktopChannel channel;
    // The schema exists but does not list picture-uri-dark. The keys reported by list-keys decide
    // what is written, so the missing one is skipped and the call still succeeds.
    channel.toolAnswer = GsettingsWith("org.gnome.desktop.background", {"picture-options", "picture-uri"});
    QVERIFY(ApplyDesktopWallpaper(Desktop::Gnome, kFile, WallpaperPlacement::Center, channel).applied);
    for (const QString& set : SetCalls(channel))
        QVERIFY2(!set.contains("picture-uri-dark"), qPrintable(set));
    // Exactly picture-options and picture-uri; without this count the loop above would also pass
    // if nothing had been set.
    QCOMPARE(SetCalls(channel).size(), 2);
}

void TestDesktopWallpaper::missingSchemaFallsBackToPortal()
{
    FakeDesktopChannel channel;
    // Only the GNOME schema is installed while the desktop is Cinnamon, so list-keys exits with 1.
    // No set may follow, and the portal gets the one remaining attempt.
    channel.toolAnswer = GsettingsWith("org.gnome.desktop.background", {"picture-uri"});
    const DesktopApplyResult r = ApplyDesktopWallpaper(Desktop::Cinnamon, kFile, WallpaperPlacement::Tile, channel);
    QVERIFY(r.applied);
    QVERIFY(SetCalls(channel).isEmpty());
    QCOMPARE(channel.buses.size(), 1);
    const DBusCall& call = channel.buses.first();
    QCOMPARE(call.service, QString("org.freedesktop.portal.Desktop"));
    QCOMPARE(call.path, QString("/org/freedesktop/portal/desktop"));
    QCOMPARE(call.interface, QString("org.freedesktop.portal.Wallpaper"));
    QCOMPARE(call.method, QString("SetWallpaperURI"));
    QCOMPARE(call.arguments.size(), 3);
    QCOMPARE(call.arguments[0].toString(), QString());
    // The portal takes a URI, not a path. The requested Tile placement appears in none of the
    // arguments compared here.
    QCOMPARE(call.arguments[1].toString(), kUri);
    const QVariantMap options = call.arguments[2].toMap();
    QCOMPARE(options.value("show-preview").toBool(), false);
    QCOMPARE(options.value("set-on").toString(), QString("background"));
}

void TestDesktopWallpaper::unreachableDesktopExplains()
{
    FakeDesktopChannel channel;
    channel.toolAnswer = [](const FakeDesktopChannel::ToolCall&) { return ToolResult {}; }; // not installed
    channel.dbusAnswer = NoBus;
    const DesktopApplyResult r = ApplyDesktopWallpaper(Desktop::Gnome, kFile, WallpaperPlacement::Center, channel);
    QVERIFY(!r.applied);
    // Both routes failed, so the message has to name the desktop, say why the tool failed and add
    // the portal's own reason.
    QVERIFY2(r.error.contains("GNOME") && r.error.contains("gsettings could not be run")
            && r.error.contains("desktop portal") && r.error.contains("no session bus"),
        qPrintable(r.error));

    // A set that fails carries the tool's own reason.
    channel.buses.clear();
    // Here the lookup works and offers picture-uri, but each set exits with 1. dbusAnswer is still
    // NoBus, so the portal cannot turn this into a success and hide the tool's message.
    channel.toolAnswer = [](const FakeDesktopChannel::ToolCall& call) {
        if (call.arguments.value(0) == "list-keys")
            return ToolResult {true, 0, "picture-uri\n", {}};
        return ToolResult {true, 1, {}, "The key is not writable\n"};
    };
    const DesktopApplyResult denied = ApplyDesktopWallpaper(Desktop::Gnome, kFile, WallpaperPlacement::Center, channel);
    QVERIFY(!denied.applied);
    QVERIFY2(denied.error.contains("The key is not writable"), qPrintable(denied.error));
}

void TestDesktopWallpaper::xfceSetsEveryBackdrop()
{
    FakeDesktopChannel channel;
    // The listing names two backdrops among other properties. The HDMI-1 one appears twice and
    // must be handled once, the eDP-1 one lists only last-image, and the desktop-icons line must
    // be ignored.
    channel.toolAnswer = [](const FakeDesktopChannel::ToolCall& call) {
        if (call.arguments.contains("-l"))
            return ToolResult {true, 0,
                "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
                "/desktop-icons/style\n",
                {}};
        return ToolResult {true, 0, {}, {}};
    };
    QVERIFY(ApplyDesktopWallpaper(Desktop::Xfce, kFile, WallpaperPlacement::FillRight, channel).applied);
    // One listing plus two writes, style and image, for each of the two backdrops: 1 + 2 * 2 = 5.
    QCOMPARE(channel.tools.size(), 5);
    QCOMPARE(channel.tools[0].arguments, (QStringList {"-c", "xfce4-desktop", "-l"}));
    for (const auto& call : channel.tools)
        QCOMPARE(call.program, QString("xfconf-query"));
    const QString hdmi = "/backdrop/screen0/monitorHDMI-1/workspace0/";
    const QString edp = "/backdrop/screen0/monitoreDP-1/workspace1/";
    // With -n and -t xfconf-query creates a property that does not exist yet, which the eDP-1
    // backdrop needs for its image-style. FillRight is written as style 5.
    QCOMPARE(channel.tools[1].arguments,
        (QStringList {"-c", "xfce4-desktop", "-p", hdmi + "image-style", "-n", "-t", "int", "-s", "5"}));
    QCOMPARE(channel.tools[2].arguments,
        (QStringList {"-c", "xfce4-desktop", "-p", hdmi + "last-image", "-n", "-t", "string", "-s", kFile}));
    // Index 3 is the property path, after "-c", the channel name and "-p".
    QCOMPARE(channel.tools[3].arguments.value(3), edp + "image-style");
    QCOMPARE(channel.tools[4].arguments.value(3), edp + "last-image");
}

void TestDesktopWallpaper::xfceWithoutBackdropsCreatesFirst()
{
    // The default answer is success with empty output, so the listing yields no backdrop. The
    // paths are then built for monitor0 and workspace0, giving three calls: the listing and two
    // writes.
    FakeDesktopChannel channel;
    QVERIFY(ApplyDesktopWallpaper(Desktop::Xfce, kFile, WallpaperPlacement::Tile, channel).applied);
    QCOMPARE(channel.tools.size(), 3);
    QCOMPARE(channel.tools[1].arguments.value(3), QString("/backdrop/screen0/monitor0/workspace0/image-style"));
    QCOMPARE(channel.tools[1].arguments.last(), QString("2"));
    QCOMPARE(channel.tools[2].arguments.value(3), QString("/backdrop/screen0/monitor0/workspace0/last-image"));
}

// Fit and Center share fill mode 6, so the script cannot tell these two placements apart.
void TestDesktopWallpaper::plasmaScript_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<int>("fillMode");
    QTest::newRow("Right crops") << int(WallpaperPlacement::FillRight) << 2;
    QTest::newRow("Auto pads") << int(WallpaperPlacement::Fit) << 6;
    QTest::newRow("Tiled") << int(WallpaperPlacement::Tile) << 3;
    QTest::newRow("Stretched") << int(WallpaperPlacement::Stretch) << 0;
    QTest::newRow("Centered") << int(WallpaperPlacement::Center) << 6;
}

void TestDesktopWallpaper::plasmaScript()
{
    QFETCH(int, placement);
    QFETCH(int, fillMode);
    FakeDesktopChannel channel;
    // The path holds characters that would end or alter a string literal in the script.
    // Percent-encoding removes them: the quote becomes %22, the backslash %5C and the space %20.
    const QString quoted = QStringLiteral("/tmp/a \"quoted\" \\ name.bmp");
    QVERIFY(ApplyDesktopWallpaper(Desktop::Kde, quoted, WallpaperPlacement(placement), channel).applied);
    QVERIFY(channel.tools.isEmpty());
    QCOMPARE(channel.buses.size(), 1);
    const DBusCall& call = channel.buses.first();
    QCOMPARE(call.service, QString("org.kde.plasmashell"));
    QCOMPARE(call.path, QString("/PlasmaShell"));
    QCOMPARE(call.method, QString("evaluateScript"));
    const QString script = call.arguments.value(0).toString();
    QVERIFY2(script.contains(QString("writeConfig(\"FillMode\", %1)").arg(fillMode)), qPrintable(script));
    // The URI percent-encodes the quote, the space and the backslash.
    QVERIFY2(script.contains("writeConfig(\"Image\", \"file:///tmp/a%20%22quoted%22%20%5C%20name.bmp\")"),
        qPrintable(script));
}

void TestDesktopWallpaper::unknownDesktopUsesPortal()
{
    FakeDesktopChannel channel;
    const DesktopApplyResult r = ApplyDesktopWallpaper(Desktop::Unknown, kFile, WallpaperPlacement::Center, channel);
    QVERIFY(r.applied);
    QVERIFY(r.route.contains("portal"));
    QVERIFY(channel.tools.isEmpty());
    QCOMPARE(channel.buses.size(), 1);

    // The same channel is reused with a failing bus. No tool applies to an unknown desktop, so the
    // message gives the portal's reason alone, and it is compared in full to fix its wording and
    // punctuation.
    channel.dbusAnswer = NoBus;
    const DesktopApplyResult none = ApplyDesktopWallpaper(Desktop::Unknown, kFile, WallpaperPlacement::Center, channel);
    QVERIFY(!none.applied);
    QCOMPARE(none.error,
        QString("The wallpaper could not be applied to this desktop: the desktop portal did not "
                "answer: no session bus."));
}

// gsettings parses its value as GVariant text, where a bare apostrophe would end the string. In
// plain characters, it's becomes 'it\'s', and the single backslash in a\b is doubled to 'a\\b'.
void TestDesktopWallpaper::gvariantQuoting()
{
    QCOMPARE(GVariantString("plain"), QString("'plain'"));
    QCOMPARE(GVariantString("it's"), QString("'it\\'s'"));
    QCOMPARE(GVariantString("a\\b"), QString("'a\\\\b'"));
}

QTEST_GUILESS_MAIN(TestDesktopWallpaper)
#include "tst_desktop_wallpaper.moc"
