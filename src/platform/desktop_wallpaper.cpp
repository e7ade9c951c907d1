/*
 * Makes a picture file the desktop background by the means the given desktop offers, and tries the
 * XDG desktop portal when there is no such means or it fails. DetectDesktop picks the desktop from
 * a colon-separated list of names, and ApplyDesktopWallpaper takes that choice to a gsettings,
 * xfconf-query or Plasma route. The route helpers return an empty string for success and a
 * readable reason otherwise, which is how the fallback is decided and the final message built.
 * They reach the system only through the DesktopChannel passed in; SystemDesktopChannel is the one
 * that runs real processes and calls the session bus.
 */
#include "platform/desktop_wallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

namespace {

// Also the limit on waiting for a killed tool to go away, so one RunTool call can block for about
// 5 + 15 + 5 = 25 seconds at worst.
constexpr int kStartTimeoutMs = 5000;
constexpr int kFinishTimeoutMs = 15000;
constexpr int kDBusTimeoutMs = 15000;

const QString kGsettings = QStringLiteral("gsettings");
const QString kXfconfQuery = QStringLiteral("xfconf-query");

QString FileUri(const QString& file)
{
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// Words the failure from the most telling source there is: the tool never started, then its error
// text, then its ordinary output, and the bare exit code when it printed nothing. Meant for a
// result already known to have failed; it does not check for success.
QString ToolFailure(const QString& program, const ToolResult& r)
{
    if (!r.started)
        return QStringLiteral("%1 could not be run (is it installed?)").arg(program);
    const QString detail = r.errors.trimmed().isEmpty() ? r.output.trimmed() : r.errors.trimmed();
    // The two-argument form of arg fills both places in one pass, so a "%1" inside the tool's own
    // text is not taken for a place to fill.
    return detail.isEmpty() ? QStringLiteral("%1 failed with exit code %2").arg(program).arg(r.exitCode)
                            : QStringLiteral("%1 failed: %2").arg(program, detail);
}

// The values of a gsettings "picture-options" key (GNOME, Cinnamon, MATE share
// the enumeration: none, wallpaper, centered, scaled, stretched, zoom, spanned).
QString GsettingsPictureOption(WallpaperPlacement placement)
{
    // With no default label, a compiler that checks switches over enumerations can point out a
    // placement added later; until it gets a case, it ends at the return below.
    switch (placement) {
    case WallpaperPlacement::FillRight:
        return QStringLiteral("zoom");
    case WallpaperPlacement::Tile:
        return QStringLiteral("wallpaper");
    case WallpaperPlacement::Stretch:
        return QStringLiteral("stretched");
    case WallpaperPlacement::Fit:
    case WallpaperPlacement::Center:
        break;
    }
    return QStringLiteral("centered");
}

// XFCE's image-style: 0 none, 1 centred, 2 tiled, 3 stretched, 4 scaled, 5 zoomed, 6 spanning.
int XfceImageStyle(WallpaperPlacement placement)
{
    switch (placement) {
    case WallpaperPlacement::FillRight:
        return 5;
    case WallpaperPlacement::Tile:
        return 2;
    case WallpaperPlacement::Stretch:
        return 3;
    case WallpaperPlacement::Fit:
    case WallpaperPlacement::Center:
        break;
    }
    return 1;
}

// Plasma's image wallpaper FillMode, Qt Quick's Image.fillMode: 0 stretch,
// 1 preserve aspect fit, 2 preserve aspect crop, 3 tile, 6 pad (centred).
int PlasmaFillMode(WallpaperPlacement placement)
{
    switch (placement) {
    case WallpaperPlacement::FillRight:
        return 2;
    case WallpaperPlacement::Tile:
        return 3;
    case WallpaperPlacement::Stretch:
        return 0;
    case WallpaperPlacement::Fit:
    case WallpaperPlacement::Center:
        break;
    }
    return 6;
}

// What differs between the desktops that keep their background in a gsettings schema. An empty
// darkKey means that no dark variant is looked for.
struct GsettingsTarget {
    QString schema;
    QString pictureKey; // the key naming the picture
    bool pictureIsUri; // a file:// URI, or a plain path (MATE)
    QString darkKey; // GNOME 42 and later show this one in the dark style
};

// Sets the placement, then the picture, through the gsettings tool. The
// schema's keys are listed first: that tells whether the schema is installed
// (GIO aborts a program that opens a missing one) and whether it has the dark
// variant of the picture key.
QString ApplyThroughGsettings(
    const GsettingsTarget& target, const QString& file, WallpaperPlacement placement, DesktopChannel& channel)
{
    const ToolResult listed = channel.RunTool(kGsettings, {QStringLiteral("list-keys"), target.schema});
    if (!listed.started)
        return ToolFailure(kGsettings, listed);
    if (listed.exitCode != 0)
        return QStringLiteral("the settings schema %1 is not installed").arg(target.schema);
    // Keys are compared as whole strings below, so a carriage return left at the end of a line
    // would make a key that exists look missing.
    const QStringList keys
        = listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).replaceInStrings(QStringLiteral("\r"), QString());
    // Only the picture key is required. The placement and dark keys are left out when the schema
    // lacks them, and the picture is still set.
    if (!keys.contains(target.pictureKey))
        return QStringLiteral("the settings schema %1 has no key %2").arg(target.schema, target.pictureKey);

    // The tool parses each value as GVariant text, so the path or URI goes in quoted and escaped.
    const QString picture = GVariantString(target.pictureIsUri ? FileUri(file) : file);
    QList<QStringList> sets;
    if (keys.contains(QStringLiteral("picture-options")))
        sets << QStringList {QStringLiteral("picture-options"), GVariantString(GsettingsPictureOption(placement))};
    sets << QStringList {target.pictureKey, picture};
    // The dark key gets the same picture; otherwise a desktop in its dark style would go on
    // showing the old one.
    if (!target.darkKey.isEmpty() && keys.contains(target.darkKey))
        sets << QStringList {target.darkKey, picture};
    // Each key is a separate run of the tool, and the first failure ends the loop. Keys set before
    // it keep their new values, as nothing is rolled back.
    for (const QStringList& keyValue : sets) {
        const ToolResult r
            = channel.RunTool(kGsettings, {QStringLiteral("set"), target.schema, keyValue[0], keyValue[1]});
        if (!r.Succeeded())
            return ToolFailure(kGsettings, r);
    }
    return {};
}

// Sets every backdrop XFCE knows (one per monitor and workspace) through
// xfconf-query. A desktop that has never set a backdrop lists none; then the
// first monitor's first workspace is created.
QString ApplyThroughXfconf(const QString& file, WallpaperPlacement placement, DesktopChannel& channel)
{
    const QString channelName = QStringLiteral("xfce4-desktop");
    const ToolResult listed = channel.RunTool(kXfconfQuery, {QStringLiteral("-c"), channelName, QStringLiteral("-l")});
    if (!listed.Succeeded())
        return ToolFailure(kXfconfQuery, listed);
    const QString imageSuffix = QStringLiteral("/last-image");
    QStringList images;
    // The listing holds the channel's other properties too. Only names such as
    // /backdrop/.../last-image are kept, since those hold a backdrop's picture.
    for (const QString& line : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString property = line.trimmed();
        if (property.startsWith(QStringLiteral("/backdrop/")) && property.endsWith(imageSuffix))
            images << property;
    }
    if (images.isEmpty())
        images << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");

    const QString style = QString::number(XfceImageStyle(placement));
    for (const QString& image : images) {
        // The style lies beside the picture: cutting the 11 characters of "/last-image" from
        // /backdrop/screen0/monitor0/workspace0/last-image and adding "/image-style" gives
        // /backdrop/screen0/monitor0/workspace0/image-style.
        const QString styleProperty = image.chopped(imageSuffix.size()) + QStringLiteral("/image-style");
        // Here -n creates a property that does not exist yet, which needs its type given by -t.
        // Without them the made-up first backdrop, or a backdrop with no style so far, could not
        // be set. The picture is a plain path, not a URI.
        const QList<QStringList> sets = {
            {QStringLiteral("-c"), channelName, QStringLiteral("-p"), styleProperty, QStringLiteral("-n"),
                QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), style},
            {QStringLiteral("-c"), channelName, QStringLiteral("-p"), image, QStringLiteral("-n"), QStringLiteral("-t"),
                QStringLiteral("string"), QStringLiteral("-s"), file},
        };
        // The style is set before the picture. A failure returns at once, leaving the backdrops
        // already handled changed.
        for (const QStringList& arguments : sets) {
            const ToolResult r = channel.RunTool(kXfconfQuery, arguments);
            if (!r.Succeeded())
                return ToolFailure(kXfconfQuery, r);
        }
    }
    return {};
}

// A JavaScript string literal, through JSON, whose strings are valid JS.
QString JsString(const QString& text)
{
    // The text is wrapped in an array because a JSON document holds an array or an object, not a
    // bare string. Dropping the first and last byte removes the brackets: a"b becomes ["a\"b"] and
    // then "a\"b", quotes included.
    const QByteArray json = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Has the Plasma shell run a script that goes over its desktops. The script picks the image plugin
// and that plugin's configuration group before it writes, because writeConfig goes to the group
// that is current.
QString ApplyThroughPlasma(const QString& file, WallpaperPlacement placement, DesktopChannel& channel)
{
    // The URI must be filled in last. It can hold sequences such as %20, which a later arg call
    // could take for a place to fill. JsString brings its own quotes, so %2 has none around it.
    const QString script
        = QStringLiteral("var all = desktops();\n"
                         "for (var i = 0; i < all.length; i++) {\n"
                         "    var d = all[i];\n"
                         "    d.wallpaperPlugin = \"org.kde.image\";\n"
                         "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                         "    d.writeConfig(\"FillMode\", %1);\n"
                         "    d.writeConfig(\"Image\", %2);\n"
                         "}\n")
              .arg(PlasmaFillMode(placement))
              .arg(JsString(FileUri(file)));
    const DBusResult r = channel.CallDBus({QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"), {script}});
    return r.ok ? QString() : QStringLiteral("the Plasma shell did not answer: %1").arg(r.error);
}

// The portal has no placement option: the desktop behind it decides.
QString ApplyThroughPortal(const QString& file, DesktopChannel& channel)
{
    const QVariantMap options = {
        {QStringLiteral("show-preview"), false},
        {QStringLiteral("set-on"), QStringLiteral("background")},
    };
    const DBusResult r = channel.CallDBus({QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Wallpaper"),
        QStringLiteral("SetWallpaperURI"), {QString(), FileUri(file), options}});
    return r.ok ? QString() : QStringLiteral("the desktop portal did not answer: %1").arg(r.error);
}

} // namespace

// The first entry that is recognised wins, whatever its letter case, and unknown ones are passed
// over: "ubuntu:GNOME" skips "UBUNTU" and gives Gnome. An empty text gives Unknown.
Desktop DetectDesktop(const QString& xdgCurrentDesktop)
{
    for (const QString& entry : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed().toUpper();
        // Unity and Budgie keep their background in GNOME's schema.
        if (name == QLatin1String("GNOME") || name == QLatin1String("UNITY") || name == QLatin1String("BUDGIE"))
            return Desktop::Gnome;
        if (name == QLatin1String("X-CINNAMON") || name == QLatin1String("CINNAMON"))
            return Desktop::Cinnamon;
        if (name == QLatin1String("MATE"))
            return Desktop::Mate;
        if (name == QLatin1String("XFCE"))
            return Desktop::Xfce;
        if (name == QLatin1String("KDE"))
            return Desktop::Kde;
    }
    return Desktop::Unknown;
}

QString DesktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Gnome:
        return QStringLiteral("GNOME");
    case Desktop::Cinnamon:
        return QStringLiteral("Cinnamon");
    case Desktop::Mate:
        return QStringLiteral("MATE");
    case Desktop::Xfce:
        return QStringLiteral("XFCE");
    case Desktop::Kde:
        return QStringLiteral("KDE Plasma");
    case Desktop::Unknown:
        break;
    }
    return QStringLiteral("this desktop");
}

// Writes the text as a single-quoted GVariant string: it's becomes 'it\'s'.
QString GVariantString(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled first. In the other order, the backslash put before a quote would
    // itself be doubled and the quote would end the string early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Tries the desktop's own route first and the portal second. The result names the route that
// worked, or carries one message with the reason of each attempt.
DesktopApplyResult ApplyDesktopWallpaper(
    Desktop desktop, const QString& file, WallpaperPlacement placement, DesktopChannel& channel)
{
    QString route;
    QString failure;
    switch (desktop) {
    case Desktop::Gnome:
        route = QStringLiteral("GNOME (gsettings)");
        failure = ApplyThroughGsettings({QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
                                            true, QStringLiteral("picture-uri-dark")},
            file, placement, channel);
        break;
    case Desktop::Cinnamon:
        route = QStringLiteral("Cinnamon (gsettings)");
        failure = ApplyThroughGsettings(
            {QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), true, QString()}, file,
            placement, channel);
        break;
    case Desktop::Mate:
        route = QStringLiteral("MATE (gsettings)");
        failure = ApplyThroughGsettings(
            {QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), false, QString()}, file,
            placement, channel);
        break;
    case Desktop::Xfce:
        route = QStringLiteral("XFCE (xfconf-query)");
        failure = ApplyThroughXfconf(file, placement, channel);
        break;
    case Desktop::Kde:
        route = QStringLiteral("KDE Plasma (D-Bus)");
        failure = ApplyThroughPlasma(file, placement, channel);
        break;
    case Desktop::Unknown:
        break;
    }
    // An Unknown desktop also has an empty failure, because nothing was tried; the route check
    // keeps that from being reported as success.
    if (!route.isEmpty() && failure.isEmpty())
        return {true, route, {}};

    const QString portalFailure = ApplyThroughPortal(file, channel);
    if (portalFailure.isEmpty())
        return {true, QStringLiteral("the XDG desktop portal"), {}};
    // The desktop's own reason comes first, and is absent when there was no route for it.
    const QString reasons = failure.isEmpty() ? portalFailure : failure + QStringLiteral("; ") + portalFailure;
    return {
        false, {}, QStringLiteral("The wallpaper could not be applied to %1: %2.").arg(DesktopName(desktop), reasons)};
}

// Runs the tool and blocks the calling thread until it ends or a time limit passes. The arguments
// go to the program as a list, with no shell between, so spaces and quotes in a path need no shell
// quoting.
ToolResult SystemDesktopChannel::RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // A missing program ends here with `started` not set, which ToolFailure turns into the
    // question whether it is installed.
    if (!process.waitForStarted(kStartTimeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(kFinishTimeoutMs)) {
        // The second wait lets the killed process end before the QProcess is destroyed. What the
        // tool printed is not read in this case; the time limit is the error text.
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
        result.errors = QStringLiteral("no answer within %1 seconds").arg(kFinishTimeoutMs / 1000);
        return result;
    }
    // After a crash the exit code means nothing, so -1 stands in and cannot be mistaken for a
    // clean 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Sends one method call on the session bus and blocks for the reply, up to the time limit. Any
// reply that is not an error message counts as ok; what the reply holds is not passed on.
DBusResult SystemDesktopChannel::CallDBus(const DBusCall& call)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked first so that a session without a bus gets a plain reason of its own.
    if (!bus.isConnected())
        return {false, QStringLiteral("no session bus")};
    QDBusMessage message = QDBusMessage::createMethodCall(call.service, call.path, call.interface, call.method);
    message.setArguments(call.arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kDBusTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, reply.errorMessage()};
    return {true, {}};
}
