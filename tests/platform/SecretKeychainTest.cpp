#include "platform/secret/SecretKeychain.h"
#include "platform/secret/SecretProblems.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <gtest/gtest.h>

using namespace zv;
using Problem = Keychain::Problem;

// Each way a Secret Service call fails asks something else of the user: the errors are told apart.
TEST(SecretProblems, TellWhyACallFailed)
{
    const struct
    {
        const char* name;
        GQuark domain;
        int code;
        bool cancelledByUs;
        Problem problem;
    } cases[] = {
        {"nobody owns the keyring's name", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, false, Problem::NoService},
        {"the name lost its owner", G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, false, Problem::NoService},
        {"no session bus to reach", G_IO_ERROR, G_IO_ERROR_NOT_FOUND, false, Problem::NoService},
        {"locked", SECRET_ERROR, SECRET_ERROR_IS_LOCKED, false, Problem::Locked},
        {"access denied", G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, false, Problem::Refused},
        {"a prompt the user dismissed", G_IO_ERROR, G_IO_ERROR_CANCELLED, false, Problem::Refused},
        {"cancelled by our own time limit", G_IO_ERROR, G_IO_ERROR_CANCELLED, true, Problem::NoAnswer},
        {"no reply", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, false, Problem::NoAnswer},
        {"timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false, Problem::NoAnswer},
        {"a protocol error", SECRET_ERROR, SECRET_ERROR_PROTOCOL, false, Problem::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GError* error = g_error_new_literal(c.domain, c.code, "failed");
        EXPECT_EQ(problemOf(error, c.cancelledByUs), c.problem);
        g_error_free(error);
    }
}

// Errors that GLib has no code for arrive under their D-Bus names.
TEST(SecretProblems, ReadTheKeyringsOwnErrorNames)
{
    const struct
    {
        const char* name;
        Problem problem;
    } cases[] = {
        {"org.freedesktop.Secret.Error.IsLocked", Problem::Locked},
        {"org.example.Keyring.Error.AccessDenied", Problem::Refused},
        {"org.example.Keyring.Error.Broken", Problem::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GError* error = g_dbus_error_new_for_dbus_error(c.name, "failed");
        EXPECT_EQ(problemOf(error), c.problem);
        g_error_free(error);
    }
}

TEST(SecretKeychain, WithoutASessionBusNoKeyringIsRunning)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zv-test-bus");
    SecretKeychain keychain(10);
    const Keychain::Reading reading = keychain.read(QStringLiteral("service"), QStringLiteral("account"));
    EXPECT_EQ(reading.status, Keychain::Status::Error);
    EXPECT_EQ(reading.problem, Problem::NoService);
    EXPECT_EQ(keychain.write(QStringLiteral("service"), QStringLiteral("account"), QStringLiteral("label"), "key"),
              Problem::NoService);
}
