#pragma once

// The real lumeno-zivadari as the end-to-end programs start it: a home folder of its own per run, its files read
// back as the program wrote them, and the test program's main that takes the program's path.

#include "E2ESupport.h"
#include "core/Text.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace zv::e2e {

// The text of the starter snippet ";thx", which the program writes to a new library.
inline const QString thanks = QStringLiteral("Thank you very much for your help!");

// Written to a temporary file and renamed, as a sync service delivers another computer's edit.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// One run of the real program with its own home folder; stopped by its pid when the scenario ends.
class ProgramRun
{
public:
    // The program under test, from the command line (programTestMain).
    static QString& path()
    {
        static QString programPath;
        return programPath;
    }

    ProgramRun()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", home());
        m_env.insert("XDG_CONFIG_HOME", home() + "/.config");
        m_env.insert("XDG_DATA_HOME", home() + "/.local/share");
        m_env.insert("XDG_CACHE_HOME", home() + "/.cache");
        m_env.insert("XDG_STATE_HOME", home() + "/.local/state");
    }
    ~ProgramRun() { stop(); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    QString home() const { return m_home.path(); }
    // An environment variable of the program's; an empty value removes it. Takes effect at the next start.
    void setEnvironment(const QString& name, const QString& value)
    {
        if (value.isEmpty())
            m_env.remove(name);
        else
            m_env.insert(name, value);
    }
    QString libraryPath() const { return home() + "/.local/share/Lumeno Zivadari/zivadari.json"; }
    QString settingsPath() const { return home() + "/.config/Lumeno Zivadari/settings.json"; }
    bool running() const { return m_process.state() == QProcess::Running; }

    void writeSettings(const QJsonObject& settings) const
    {
        ASSERT_TRUE(writeFile(settingsPath(), QJsonDocument(settings).toJson()));
    }

    QJsonObject library() const
    {
        QFile file(libraryPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QStringList abbreviations() const
    {
        QStringList list;
        for (const QJsonValue& snippet : library().value("zivadari").toArray())
            list.append(snippet.toObject().value("abbreviation").toString());
        list.sort();
        return list;
    }

    // Starts the program (with `arguments`) and waits until it has added the starters to its library: that
    // happens right before the key tap starts, in the same launch step, so a short moment later the program sees
    // every key.
    void start(const QStringList& arguments = {})
    {
        if (seenWelcome)
            markWelcomeSeen();
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(path(), arguments);
        ASSERT_TRUE(m_process.waitForStarted(5000)) << m_process.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return abbreviations().contains(";thx"); }, 10000))
            << "the program wrote no starter snippets to " << libraryPath().toStdString();
        settle(500);
        ASSERT_TRUE(running());
    }

    // Starts the program again with the home as it is (no starters are awaited) and gives it `ms` to start.
    void restart(int ms = 2000)
    {
        stop();
        m_process.start(path(), {});
        ASSERT_TRUE(m_process.waitForStarted(5000)) << m_process.errorString().toStdString();
        settle(ms);
        ASSERT_TRUE(running());
    }

    qint64 pid() const { return m_process.processId(); }

    // Starts the program once more with the same home (and `arguments`) while this run goes on, as a user starting
    // it again does: the new copy hands over to the running one and ends. Its exit status within `ms`; nothing while
    // it still runs.
    std::optional<int> launchAgain(int ms, const QStringList& arguments = {}) const
    {
        QProcess again;
        again.setProcessEnvironment(m_env);
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(path(), arguments);
        if (!again.waitForStarted(5000))
            return std::nullopt;
        if (!waitUntil([&] { return again.state() == QProcess::NotRunning; }, ms)) {
            again.kill();
            again.waitForFinished(5000);
            return std::nullopt;
        }
        if (again.exitStatus() != QProcess::NormalExit)
            return -1;
        return again.exitCode();
    }

    // The exit status once the program has ended by itself within `ms`; nothing while it still runs.
    std::optional<int> waitForExit(int ms)
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, ms))
            return std::nullopt;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

    // The welcome guide would take the keyboard from the editor; scenarios that do not test it skip it.
    bool seenWelcome = true;

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    void markWelcomeSeen() const
    {
        QJsonObject settings;
        QFile file(settingsPath());
        if (file.open(QIODevice::ReadOnly))
            settings = QJsonDocument::fromJson(file.readAll()).object();
        settings.insert("hasSeenWelcome", true);
        ASSERT_TRUE(writeFile(settingsPath(), QJsonDocument(settings).toJson()));
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_process;
};

inline QJsonObject snippetJson(const QString& abbreviation, const QString& text)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return {{"id", text::newUuid()}, {"name", abbreviation},      {"abbreviation", abbreviation},
            {"text", text},          {"group", QJsonValue::Null}, {"created", now},
            {"modified", now}};
}

// A run of the real program whose library the test adds snippets to.
class RunningApp : public ProgramRun
{
public:
    void addSnippet(const QString& abbreviation, const QString& text) const { addSnippets({{abbreviation, text}}); }

    // Abbreviation and text of each.
    void addSnippets(const QList<std::pair<QString, QString>>& added) const
    {
        QJsonObject root = library();
        if (root.isEmpty())
            root = {{"version", 1}, {"groups", QJsonArray {}}, {"zivadari", QJsonArray {}}};
        QJsonArray snippets = root.value("zivadari").toArray();
        for (const auto& [abbreviation, text] : added)
            snippets.append(snippetJson(abbreviation, text));
        root.insert("zivadari", snippets);
        ASSERT_TRUE(writeFile(libraryPath(), QJsonDocument(root).toJson()));
    }
};

// The main of a test program run as `NAME PATH-TO-lumeno-zivadari`; `setUp` runs before the tests (false: give up).
inline int programTestMain(int argc, char** argv, const std::function<bool()>& setUp = {})
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-lumeno-zivadari\n", argv[0]);
        return 2;
    }
    ProgramRun::path() = QString::fromLocal8Bit(argv[1]);
    if (setUp && !setUp())
        return 2;
    return RUN_ALL_TESTS();
}

} // namespace zv::e2e
