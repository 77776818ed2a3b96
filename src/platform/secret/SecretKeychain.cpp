#include "platform/secret/SecretKeychain.h"

#include "platform/secret/SecretProblems.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace zv {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema value = {
        "com.vexo.LumenoZivadari.Password",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &value;
}

struct Attributes
{
    Attributes(const QString& service, const QString& account)
        : m_service(service.toUtf8())
        , m_account(account.toUtf8())
        , table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(table, const_cast<char*>("service"), m_service.data());
        g_hash_table_insert(table, const_cast<char*>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    QByteArray m_service;
    QByteArray m_account;
    GHashTable* table;
};

// The Secret Service connection of this call; none and why when there is none to talk to.
SecretService* connect(GCancellable* cancellable, Keychain::Problem& problem)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
    if (error) {
        problem = problemOf(error, g_cancellable_is_cancelled(cancellable));
        // Whatever else stopped the connection (no session bus, a bus that cannot be reached), there is no
        // keyring to talk to.
        if (problem == Keychain::Problem::Failed)
            problem = Keychain::Problem::NoService;
        g_error_free(error);
    }
    return service;
}

// Why the call failed; frees the error and forgets the shared connection: after the daemon restarts, its old
// session is gone.
Keychain::Problem dropConnection(GError* error, GCancellable* cancellable)
{
    const Keychain::Problem problem = problemOf(error, g_cancellable_is_cancelled(cancellable));
    g_error_free(error);
    secret_service_disconnect();
    return problem;
}

Keychain::Reading readItem(const QString& serviceName, const QString& account, GCancellable* cancellable)
{
    Keychain::Reading reading {Keychain::Status::Error, {}, Keychain::Problem::Failed};
    SecretService* service = connect(cancellable, reading.problem);
    if (!service)
        return reading;
    const Attributes attributes(serviceName, account);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(service, schema(), attributes.table,
                                              SecretSearchFlags(SECRET_SEARCH_LOAD_SECRETS), cancellable, &error);
    if (error) {
        g_list_free_full(items, g_object_unref);
        g_object_unref(service);
        reading.problem = dropConnection(error, cancellable);
        return reading;
    } else if (!items) {
        reading = {Keychain::Status::Absent, {}, Keychain::Problem::None};
    } else {
        auto* item = static_cast<SecretItem*>(items->data);
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* data = secret_value_get(value, &length);
            reading = {Keychain::Status::Found, QByteArray(data, qsizetype(length)), Keychain::Problem::None};
            secret_value_unref(value);
        } else {
            // A locked item is found without its secret: an error, not an absent item.
            reading.problem = Keychain::Problem::Locked;
        }
    }
    // The session may also belong to a daemon that has since been replaced, so the next call starts a new one.
    if (reading.status == Keychain::Status::Error)
        secret_service_disconnect();
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return reading;
}

Keychain::Problem writeItem(const QString& serviceName, const QString& account, const QString& label,
                            const QByteArray& bytes, GCancellable* cancellable)
{
    Keychain::Problem problem = Keychain::Problem::Failed;
    SecretService* service = connect(cancellable, problem);
    if (!service)
        return problem;
    const Attributes attributes(serviceName, account);
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "application/octet-stream");
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.toUtf8().constData(), value, cancellable, &error);
    secret_value_unref(value);
    g_object_unref(service);
    if (error)
        return dropConnection(error, cancellable);
    return stored ? Keychain::Problem::None : Keychain::Problem::Failed;
}

Keychain::Problem removeItems(const QString& serviceName, const QString& account, GCancellable* cancellable)
{
    Keychain::Problem problem = Keychain::Problem::Failed;
    SecretService* service = connect(cancellable, problem);
    if (!service)
        return problem;
    const Attributes attributes(serviceName, account);
    GError* error = nullptr;
    secret_service_clear_sync(service, schema(), attributes.table, cancellable, &error); // false also when none
    g_object_unref(service);
    if (error)
        return dropConnection(error, cancellable);
    return Keychain::Problem::None;
}

} // namespace

// One thread that runs the queued calls in order. It outlives the keychain object when a call is stuck: the
// thread owns a reference to this state and ends after the call returns.
struct SecretKeychain::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;

    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }
};

SecretKeychain::SecretKeychain(double timeout)
    : m_timeout(timeout)
    , m_worker(std::make_shared<Worker>())
{
    std::thread([worker = m_worker] { worker->run(); }).detach();
}

SecretKeychain::~SecretKeychain()
{
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_one();
}

template <typename Result>
Result SecretKeychain::runOnWorker(std::function<Result(void* cancellable)> call, Result onTimeout)
{
    // Both threads hold a reference: the call may end just after the wait gave up and before the cancel.
    GCancellable* cancellable = g_cancellable_new();
    g_object_ref(cancellable);
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    m_worker->post([call = std::move(call), promise, cancellable] {
        promise->set_value(call(cancellable));
        g_object_unref(cancellable);
    });
    const auto wait = std::chrono::duration<double>(m_timeout);
    const bool answered = future.wait_for(wait) == std::future_status::ready;
    // Otherwise the call goes on until it notices the cancellation; its result is dropped.
    if (!answered)
        g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    return answered ? future.get() : onTimeout;
}

Keychain::Reading SecretKeychain::read(const QString& service, const QString& account)
{
    return runOnWorker<Reading>(
        [=](void* cancellable) { return readItem(service, account, static_cast<GCancellable*>(cancellable)); },
        Reading {Status::Error, {}, Problem::NoAnswer});
}

Keychain::Problem SecretKeychain::write(const QString& service, const QString& account, const QString& label,
                                        const QByteArray& value)
{
    return runOnWorker<Problem>(
        [=](void* cancellable) {
            return writeItem(service, account, label, value, static_cast<GCancellable*>(cancellable));
        },
        Problem::NoAnswer);
}

Keychain::Problem SecretKeychain::remove(const QString& service, const QString& account)
{
    return runOnWorker<Problem>(
        [=](void* cancellable) { return removeItems(service, account, static_cast<GCancellable*>(cancellable)); },
        Problem::NoAnswer);
}

} // namespace zv
