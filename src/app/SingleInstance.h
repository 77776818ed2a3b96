#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace zv {

// Keeps one running copy per user. The first launch listens on a local socket in the user's runtime folder
// (private to the user); a later launch finds it, asks it to reopen, and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    // True when this process is now the running copy; false when another copy answered (it was asked to
    // reopen) or the socket could not be made.
    bool claim();
    QString errorText() const { return m_error; }

Q_SIGNALS:
    // Another launch asked the running copy to show itself.
    void reopenRequested();

private:
    bool askRunningCopy();
    void acceptConnections();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

} // namespace zv
