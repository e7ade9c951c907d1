/*
 * Both overrides append the request to a list and then return whatever a replaceable std::function
 * answers, so a test installs its answers first, runs the code and reads the lists in call order.
 */
#pragma once

#include "platform/desktop_wallpaper.h"

#include <QList>
#include <functional>

// A desktop that records what it was asked and answers from a script.
class FakeDesktopChannel : public DesktopChannel {
public:
    struct ToolCall {
        QString program;
        QStringList arguments;
    };

    std::function<ToolResult(const ToolCall&)> toolAnswer = [](const ToolCall&) {
        return ToolResult {true, 0, {}, {}};
    };
    std::function<DBusResult(const DBusCall&)> dbusAnswer = [](const DBusCall&) { return DBusResult {true, {}}; };
    QList<ToolCall> tools;
    QList<DBusCall> buses;

    ToolResult RunTool(const QString& program, const QStringList& arguments) override
    {
        // Recorded before answering, so toolAnswer can already see this call in tools.
        tools.append({program, arguments});
        return toolAnswer(tools.last());
    }
    DBusResult CallDBus(const DBusCall& call) override
    {
        buses.append(call);
        return dbusAnswer(call);
    }
};
