#include "platform/secret/SecretProblems.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <QByteArray>

namespace zv {

namespace {

using Problem = Keychain::Problem;

Problem dbusProblem(int code)
{
    switch (code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
        return Problem::NoService;
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_AUTH_FAILED:
        return Problem::Refused;
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
        return Problem::NoAnswer;
    default:
        return Problem::Failed;
    }
}

Problem ioProblem(int code, bool cancelledByUs)
{
    switch (code) {
    case G_IO_ERROR_CANCELLED:
        // libsecret reports a dismissed prompt as a cancelled call.
        return cancelledByUs ? Problem::NoAnswer : Problem::Refused;
    case G_IO_ERROR_TIMED_OUT:
        return Problem::NoAnswer;
    case G_IO_ERROR_PERMISSION_DENIED:
        return Problem::Refused;
    case G_IO_ERROR_NOT_FOUND:
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_CLOSED:
    case G_IO_ERROR_BROKEN_PIPE:
        return Problem::NoService;
    default:
        return Problem::Failed;
    }
}

// An error of the keyring's own that GLib has no name for arrives by its D-Bus name.
Problem remoteProblem(const GError* error)
{
    gchar* name = g_dbus_error_get_remote_error(error);
    const QByteArray remote(name);
    g_free(name);
    if (remote.endsWith(".IsLocked"))
        return Problem::Locked;
    if (remote.endsWith(".AccessDenied") || remote.endsWith(".NotAuthorized") || remote.endsWith(".PermissionDenied"))
        return Problem::Refused;
    return Problem::Failed;
}

} // namespace

Keychain::Problem problemOf(const GError* error, bool cancelledByUs)
{
    if (!error)
        return cancelledByUs ? Problem::NoAnswer : Problem::Failed;
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED ? Problem::Locked : Problem::Failed;
    if (error->domain == G_DBUS_ERROR)
        return dbusProblem(error->code);
    if (g_dbus_error_is_remote_error(error))
        return remoteProblem(error);
    if (error->domain == G_IO_ERROR)
        return ioProblem(error->code, cancelledByUs);
    return Problem::Failed;
}

} // namespace zv
