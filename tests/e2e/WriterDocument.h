#pragma once

// A LibreOffice Writer document to type into.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"
#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <signal.h>

#include "XClipboard.h"
#include "XWindows.h"

namespace zv::e2e {

// LibreOffice Writer with a profile of its own that skips the first-start dialogs. Its launcher starts the
// program that opens the window (again, for a new profile), which is ended by the pid its window names.
class WriterDocument
{
public:
    // `toolkit`: "gen" for LibreOffice's own X11 interface, "gtk3" for GTK's.
    explicit WriterDocument(const QString& toolkit)
    {
        const QString profile = m_profile.path();
        writeFile(profile + "/user/registrymodifications.xcu",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
                  "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                  "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                  "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                  "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                  "</oor:items>\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SAL_USE_VCLPLUGIN", toolkit);
        m_launcher.setProcessEnvironment(env);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start("/usr/lib/libreoffice/program/soffice",
                         {"--writer", "--norestore", "--nologo",
                          "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString()});
        m_window = firstVisibleWindow({"--name", "LibreOffice Writer"}, 90000);
        if (m_window.isEmpty())
            return;
        QProcess owner;
        owner.start("xdotool", {"getwindowpid", m_window});
        owner.waitForFinished(3000);
        m_pid = QString::fromUtf8(owner.readAllStandardOutput()).trimmed().toLongLong();
        m_focused = QProcess::execute("timeout", {"10", "xdotool", "windowfocus", "--sync", m_window}) == 0;
    }
    ~WriterDocument()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGKILL);
        m_launcher.kill();
        m_launcher.waitForFinished(5000);
        focusEditor();
    }

    bool isFocused() const { return m_focused; }

    // The document's text, copied the user's way: with its own X11 interface Writer is not on the accessibility
    // bus. The clipboard holds it afterwards.
    QString text() const
    {
        const QString before = clipboardText();
        xdotool({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
        QString copied;
        waitUntil([&] { return (copied = clipboardText()) != before; }, 3000);
        return copied.replace("\r\n", "\n").trimmed();
    }

    void clear() const { xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}); }

private:
    QTemporaryDir m_profile;
    QProcess m_launcher;
    QString m_window;
    qint64 m_pid = 0;
    bool m_focused = false;
};

} // namespace zv::e2e
