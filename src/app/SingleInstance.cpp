#include "SingleInstance.h"

#include "core/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {
const QByteArray reopenMessage = "reopen\n";
const QByteArray readyMessage = "ready\n";
const QByteArray searchMessage = "search\n";
const QByteArray clipboardHistoryMessage = "clipboard-history\n";
const QByteArray answerMessage = "ok\n";
const QString socketName = QStringLiteral("lumeno-zivadari.socket");
constexpr int connectTimeoutMs = 1000;

// A real folder (no link), owned by this user, that nobody else may enter or change. Empty when it is, else
// why not.
QString whyNotPrivate(const QString& folder)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (info.st_mode & 077)
        return QStringLiteral("other users may enter it");
    return {};
}
} // namespace

SingleInstance::SingleInstance()
{
    m_socketPath = socketPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                                QDir(files::appCacheDir()).filePath(QStringLiteral("instance")), &m_error);
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent, int answerWaitMs)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_answerWaitMs(answerWaitMs)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPathIn(const QString& runtimeDir, const QString& tempDir, const QString& homeFolder,
                                     QString* error)
{
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && whyNotPrivate(runtimeDir).isEmpty())
        return QDir(runtimeDir).filePath(socketName);
    // Another user can make the name in the shared temporary folder first; the home folder is the user's alone.
    const QString shared = QDir(tempDir).filePath(QStringLiteral("lumeno-zivadari-%1").arg(::geteuid()));
    QStringList reasons;
    for (const QString& own : {shared, homeFolder}) {
        if (own.isEmpty())
            continue;
        if (own == homeFolder)
            QDir().mkpath(QFileInfo(own).absolutePath());
        // mkdir does not follow a link at the path and fails when anything is there already; then what is there
        // must pass the same check.
        ::mkdir(QFile::encodeName(own).constData(), 0700);
        const QString reason = whyNotPrivate(own);
        if (reason.isEmpty())
            return QDir(own).filePath(socketName);
        reasons.append(QStringLiteral("%1 cannot be used (%2)").arg(own, reason));
    }
    if (error) {
        *error = QStringLiteral("no private folder for the single-instance socket: $XDG_RUNTIME_DIR is not set or "
                                "not private to this user, and %1")
                     .arg(reasons.join(QStringLiteral(", nor ")));
    }
    return {};
}

bool SingleInstance::claim(Request request)
{
    if (m_socketPath.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no path for the single-instance socket");
        return false;
    }
    switch (askRunningCopy(request)) {
    case Reach::Answered:
        return false;
    case Reach::Silent:
        // Something holds the socket but never answers (a hung copy, or another program): starting a second copy
        // beside it would expand everything twice, and ending without a word leaves the user guessing.
        m_error = QStringLiteral("another copy is running but does not answer (it may be hung); end it and start "
                                 "again (its socket: %1)")
                      .arg(m_socketPath);
        return false;
    case Reach::Nobody:
        break;
    }
    // Nobody answered: a socket file left by a crashed copy is stale.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

SingleInstance::Reach SingleInstance::askRunningCopy(Request request)
{
    switch (request) {
    case Request::Search:
        return tellRunningCopy(searchMessage, true);
    case Request::ClipboardHistory:
        return tellRunningCopy(clipboardHistoryMessage, true);
    case Request::Reopen:
        break;
    }
    return tellRunningCopy(reopenMessage, true);
}

bool SingleInstance::handOver(Request request)
{
    return !m_socketPath.isEmpty() && askRunningCopy(request) == Reach::Answered;
}

// The copy being replaced may be of a version that does not answer: having reached it is enough.
bool SingleInstance::reportReady()
{
    return !m_socketPath.isEmpty() && tellRunningCopy(readyMessage, false) != Reach::Nobody;
}

SingleInstance::Reach SingleInstance::tellRunningCopy(const QByteArray& message, bool awaitAnswer)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return Reach::Nobody;
    socket.write(message);
    socket.waitForBytesWritten(connectTimeoutMs);
    if (!awaitAnswer) {
        socket.disconnectFromServer();
        return Reach::Answered;
    }
    QByteArray answer;
    QDeadlineTimer deadline(m_answerWaitMs);
    while (!answer.contains(answerMessage) && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.contains(answerMessage) ? Reach::Answered : Reach::Silent;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray message = socket->readAll();
            if (message.contains(reopenMessage))
                Q_EMIT reopenRequested();
            if (message.contains(readyMessage))
                Q_EMIT replacementReady();
            if (message.contains(searchMessage))
                Q_EMIT searchRequested();
            if (message.contains(clipboardHistoryMessage))
                Q_EMIT clipboardHistoryRequested();
            socket->write(answerMessage);
        });
    }
}

} // namespace zv
