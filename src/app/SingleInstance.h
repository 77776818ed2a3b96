#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zv {

// Keeps one running copy per user. The first launch listens on a local socket in a folder private to the user;
// a later launch finds it, asks it to reopen, and ends. Never a folder others may write to: they could take the
// socket's name first.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket in the user's private folder (see socketPathIn); claim() fails with the reason when none is.
    SingleInstance();
    // `answerWaitMs`: how long a later launch waits for the running copy's answer before it says the copy hangs.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr, int answerWaitMs = 5000);
    ~SingleInstance() override;

    // The socket's path in `runtimeDir` ($XDG_RUNTIME_DIR) when it is a folder of ours that only we can enter,
    // else in "lumeno-zivadari-<uid>" under `tempDir`, else in `homeFolder` (a folder in the user's home, which
    // other users cannot make first), each made with mode 0700 or found as such. Empty, with the reasons in
    // *error, when none is private.
    static QString socketPathIn(const QString& runtimeDir, const QString& tempDir, const QString& homeFolder,
                                QString* error = nullptr);

    // What a later launch asks of the running copy.
    enum class Request { Reopen, Search, ClipboardHistory };

    // True when this process is now the running copy; false when another copy answered (it was asked for
    // `request`), or, with the reason in errorText(), when a copy holds the socket but does not answer or the socket
    // could not be made.
    bool claim(Request request = Request::Reopen);
    QString errorText() const { return m_error; }
    // Asks the running copy for `request` without becoming the running copy when there is none; true when a copy
    // answered.
    bool handOver(Request request);

    // Called by a program that an update started, as soon as it runs: tells the running copy it replaces that
    // the new program starts on this system, so that the old one may end. False when no copy answered.
    bool reportReady();

Q_SIGNALS:
    // Another launch asked the running copy to show itself.
    void reopenRequested();
    // The program that replaces this one has started.
    void replacementReady();
    // Another launch asked for the search panel, or the clipboard history's (the command line's --search and
    // --clipboard-history, which a desktop's own shortcut runs).
    void searchRequested();
    void clipboardHistoryRequested();

private:
    enum class Reach { Nobody, Answered, Silent };
    Reach askRunningCopy(Request request);
    Reach tellRunningCopy(const QByteArray& message, bool awaitAnswer);
    void acceptConnections();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    QString m_error;
    int m_answerWaitMs = 5000;
};

} // namespace zv
