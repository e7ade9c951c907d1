#pragma once

#include "platform/wallpaper_geometry.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// Applying a wallpaper file to the running Linux desktop. Each desktop has its
// own switch: gsettings for GNOME, Cinnamon and MATE, xfconf-query for XFCE,
// the Plasma shell's scripting call on D-Bus for KDE, and the XDG desktop
// portal for anything else (and as the last resort when the desktop's own
// switch cannot be reached).

enum class Desktop { Gnome, Cinnamon, Mate, Xfce, Kde, Unknown };

// The desktop named by XDG_CURRENT_DESKTOP, a colon-separated list read from
// the most specific name: the first entry we know decides ("ubuntu:GNOME" is
// GNOME). Case does not matter.
Desktop DetectDesktop(const QString& xdgCurrentDesktop);
QString DesktopName(Desktop desktop);

struct ToolResult {
    bool started = false; // false: the program was not found or did not run
    int exitCode = -1;
    QString output; // standard output
    QString errors; // standard error

    bool Succeeded() const { return started && exitCode == 0; }
};

struct DBusCall {
    QString service;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
};

struct DBusResult {
    bool ok = false;
    QString error; // the D-Bus error message when !ok
};

// The two ways we talk to a desktop. The system implementation runs programs
// with QProcess (an argument list, no shell) and calls the session bus; tests
// substitute their own.
class DesktopChannel {
public:
    virtual ~DesktopChannel() = default;
    virtual ToolResult RunTool(const QString& program, const QStringList& arguments) = 0;
    virtual DBusResult CallDBus(const DBusCall& call) = 0;
};

class SystemDesktopChannel : public DesktopChannel {
public:
    ToolResult RunTool(const QString& program, const QStringList& arguments) override;
    DBusResult CallDBus(const DBusCall& call) override;
};

struct DesktopApplyResult {
    bool applied = false;
    QString route; // how it was applied, e.g. "GNOME (gsettings)"
    QString error; // why not, for the user, when !applied
};

// Shows `file` (an absolute path) as the wallpaper of `desktop` in the given
// placement, mapped to the desktop's nearest option. Desktops ignore a request
// for the picture they already show, so callers pass a file name that differs
// from the last one.
DesktopApplyResult ApplyDesktopWallpaper(
    Desktop desktop, const QString& file, WallpaperPlacement placement, DesktopChannel& channel);

// A GVariant text literal of `text` for gsettings: single quotes, with
// backslashes and single quotes escaped.
QString GVariantString(const QString& text);
