// Key to commit through the input method engine: a client field sends the key that completes an abbreviation to a
// private ibus-daemon, the engine registered on it by this process (the product's expander behind it) answers,
// and the time until the field has the engine's first edit is taken. The daemon and its D-Bus hops are part of the
// figure, as on a desktop; what a toolkit then does with the edit is not. Needs ibus-daemon (install-deps --test).
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "expansion/ExpansionGate.h"
#include "expansion/InputMethodExpander.h"
#include "expansion/SnippetSource.h"
#include "platform/Accessibility.h"
#include "platform/Sound.h"
#include "platform/SurroundingText.h"
#include "platform/Workspace.h"
#include "platform/ibus/IBusInputMethod.h"
#include "preferences/Preferences.h"

#include <benchmark/benchmark.h>

#include <ibus.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace zv;

namespace {

using Clock = std::chrono::steady_clock;

struct BenchSnippets final : SnippetSource
{
    std::vector<Snippet> list;
    const std::vector<Snippet>& snippets() const override { return list; }
    quint64 generation() const override { return 1; }
};

struct EmptyPasteboard final : Pasteboard
{
    qint64 changeCount() const override { return 0; }
    QList<PasteboardItem> items() const override { return {}; }
    std::optional<QString> string() const override { return std::nullopt; }
    void clear() override { }
    void write(const QList<PasteboardItem>&) override { }
};

// A gate that lets every key through: nothing in front, no secret field, expansion on.
struct OpenGate
{
    struct NoWorkspace final : Workspace
    {
        std::optional<RunningApplication> frontApplication() const override { return std::nullopt; }
        void revealFile(const QString&) override { }
    };
    struct NoSecrets final : Accessibility
    {
        bool isTrusted() const override { return false; }
        bool isSecureInput() const override { return false; }
    };
    struct Silence final : Sound
    {
        bool play(const QString&) override { return true; }
    };

    NoWorkspace workspace;
    NoSecrets accessibility;
    Silence sound;
    QtScheduler scheduler;
    SystemClock clock;
    Defaults defaults;
    Preferences preferences {defaults};
    ExpansionGate gate {{workspace, accessibility, sound, scheduler, clock, preferences, 0}};
};

void pump()
{
    while (g_main_context_iteration(nullptr, false)) { }
}

// A short tick wakes the loop for conditions no event announces (a file appearing) and for the deadline.
template <typename Done> bool pumpUntil(Done done, int ms = 5000)
{
    const guint tick = g_timeout_add(
        5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < end)
        g_main_context_iteration(nullptr, true);
    g_source_remove(tick);
    return done();
}

// The daemon, the engine with 1,000 snippets behind it, and one client field focused with the engine chosen.
class EngineBench
{
public:
    explicit EngineBench(bool surroundingText)
        : m_surroundingText(surroundingText)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("ibus-daemon"));
        if (daemon.isEmpty())
            return;
        const QString socket = m_dir.path() + QStringLiteral("/bus");
        m_address = QStringLiteral("unix:path=") + socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("IBUS_COMPONENT_PATH"), m_dir.path());
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(daemon,
                       {QStringLiteral("--address=") + m_address, QStringLiteral("--panel=disable"),
                        QStringLiteral("--config=disable"), QStringLiteral("--emoji-extension=disable"),
                        QStringLiteral("--cache=none"), QStringLiteral("--single")});
        if (!m_daemon.waitForStarted(5000) || !pumpUntil([&] { return QFileInfo::exists(socket); }))
            return;
        for (int i = 0; i < 999; ++i)
            m_snippets.list.push_back(snippet(QStringLiteral(";s%1").arg(i), QStringLiteral("text %1").arg(i)));
        m_snippets.list.push_back(
            snippet(QStringLiteral(";thx"), QStringLiteral("Thank you very much for your help!")));
        m_engine = std::make_unique<IBusInputMethod>(IBusInputMethod::Config {m_address, engineName});
        SnippetExpansion expansion;
        expansion.expandText = [](const QString& text, const std::optional<QString>&) { return ExpandedText {text}; };
        m_expander = std::make_unique<InputMethodExpander>(
            InputMethodExpander::Deps {*m_engine, m_scheduler, m_snippets, m_pasteboard, expansion, m_gate.gate});
        m_ready = m_expander->start() && openField();
    }
    ~EngineBench()
    {
        if (m_context) {
            ibus_proxy_destroy(IBUS_PROXY(m_context));
            g_object_unref(m_context);
        }
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
        m_expander.reset();
        m_engine.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    bool isReady() const { return m_ready; }

    // Types the abbreviation's first keys, then its last one; the time from sending that key to the engine's first
    // edit arriving (the commit, or the first BackSpace where the field reports no text).
    double keyToFirstEdit(int round)
    {
        for (const guint keyval : {guint(IBUS_KEY_semicolon), guint(IBUS_KEY_t), guint(IBUS_KEY_h)})
            send(keyval);
        if (m_surroundingText) {
            // The text the field holds, different each round so that the client sends it.
            IBusText* text = ibus_text_new_from_string(QStringLiteral("%1;th").arg(round).toUtf8().constData());
            const guint caret = guint(QString::number(round).size() + 3);
            ibus_input_context_set_surrounding_text(m_context, text, caret, caret);
        }
        m_edited = false;
        const Clock::time_point sent = Clock::now();
        ibus_input_context_process_key_event_async(m_context, IBUS_KEY_x, 0, 0, 5000, nullptr, nullptr, nullptr);
        pumpUntil([&] { return m_edited; });
        const double seconds = std::chrono::duration<double>(m_editedAt - sent).count();
        // The commit behind the BackSpaces comes after the engine's wait; the next round starts after it.
        pumpUntil([&] { return !m_expander->isHolding(); });
        send(IBUS_KEY_Return);
        return seconds;
    }

    struct Timing
    {
        double report = 0; // the field's text sent until the engine has it
        double key = 0; // the last key of the abbreviation sent until the engine's first edit
    };
    // As keyToFirstEdit, in a field that reports `characters` characters before its caret, the abbreviation last;
    // the report comes before the key and is waited for, so that each is timed on its own.
    Timing keyInLongField(int round, qsizetype characters)
    {
        for (const guint keyval : {guint(IBUS_KEY_semicolon), guint(IBUS_KEY_t), guint(IBUS_KEY_h)})
            send(keyval);
        // Two texts told apart by the character before the abbreviation, so that the client sends each report.
        const char mark = round % 2 ? 'b' : 'c';
        QByteArray& bytes = m_longText[round % 2];
        if (bytes.size() != characters) {
            bytes = QByteArray(characters - 4, 'a') + mark + ";th";
        }
        IBusText* text = ibus_text_new_from_static_string(bytes.constData());
        const guint caret = guint(characters);
        const QString shown = QLatin1Char(mark) + QStringLiteral(";th");
        Timing timing;
        Clock::time_point sent = Clock::now();
        ibus_input_context_set_surrounding_text(m_context, text, caret, caret);
        pumpUntil(
            [&] {
                const std::optional<QString> before = m_engine->field().textBeforeCaret;
                return before && before->endsWith(shown);
            },
            120'000);
        timing.report = std::chrono::duration<double>(Clock::now() - sent).count();
        m_edited = false;
        sent = Clock::now();
        ibus_input_context_process_key_event_async(m_context, IBUS_KEY_x, 0, 0, 120'000, nullptr, nullptr, nullptr);
        pumpUntil([&] { return m_edited; }, 120'000);
        timing.key = std::chrono::duration<double>(m_editedAt - sent).count();
        pumpUntil([&] { return !m_expander->isHolding(); });
        send(IBUS_KEY_Return);
        return timing;
    }

private:
    static constexpr const char* engineName = "lumeno-zivadari-bench";

    static Snippet snippet(const QString& abbreviation, const QString& text)
    {
        Snippet s;
        s.id = abbreviation;
        s.abbreviation = abbreviation;
        s.text = text;
        return s;
    }

    bool openField()
    {
        m_connection =
            g_dbus_connection_new_for_address_sync(m_address.toUtf8().constData(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        if (!m_connection)
            return false;
        GVariant* reply = call("CreateInputContext", g_variant_new("(s)", "bench-field"));
        if (!reply)
            return false;
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        m_context = ibus_input_context_get_input_context(path, m_connection);
        g_variant_unref(reply);
        const auto edited = +[](EngineBench* self) {
            if (!self->m_edited) {
                self->m_editedAt = Clock::now();
                self->m_edited = true;
            }
        };
        g_signal_connect_swapped(m_context, "commit-text", G_CALLBACK(edited), this);
        g_signal_connect_swapped(m_context, "forward-key-event", G_CALLBACK(edited), this);
        g_signal_connect_swapped(m_context, "delete-surrounding-text", G_CALLBACK(edited), this);
        ibus_input_context_set_capabilities(
            m_context, IBUS_CAP_FOCUS | IBUS_CAP_PREEDIT_TEXT | (m_surroundingText ? IBUS_CAP_SURROUNDING_TEXT : 0));
        ibus_input_context_focus_in(m_context);
        reply = call("SetGlobalEngine", g_variant_new("(s)", engineName));
        if (!reply)
            return false;
        g_variant_unref(reply);
        send(IBUS_KEY_Return);
        return true;
    }

    // Asked without blocking: the daemon calls back into this process (the engine's factory) before it answers.
    GVariant* call(const char* method, GVariant* parameters)
    {
        struct Answer
        {
            GVariant* reply = nullptr;
            bool done = false;
        } answer;
        g_dbus_connection_call(
            m_connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* a = static_cast<Answer*>(data);
                a->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                a->done = true;
            },
            &answer);
        pumpUntil([&] { return answer.done; });
        return answer.reply;
    }

    // One key, answered; the engine runs in this process, so its side is served while waiting.
    void send(guint keyval)
    {
        bool answered = false;
        ibus_input_context_process_key_event_async(
            m_context, keyval, 0, 0, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer done) {
                ibus_input_context_process_key_event_async_finish(IBUS_INPUT_CONTEXT(source), result, nullptr);
                *static_cast<bool*>(done) = true;
            },
            &answered);
        pumpUntil([&] { return answered; });
        pump();
    }

    bool m_surroundingText;
    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
    QtScheduler m_scheduler;
    BenchSnippets m_snippets;
    EmptyPasteboard m_pasteboard;
    OpenGate m_gate;
    std::unique_ptr<IBusInputMethod> m_engine;
    std::unique_ptr<InputMethodExpander> m_expander;
    GDBusConnection* m_connection = nullptr;
    IBusInputContext* m_context = nullptr;
    bool m_edited = false;
    Clock::time_point m_editedAt;
    bool m_ready = false;
    QByteArray m_longText[2];
};

void keyToFirstEdit(benchmark::State& state, bool surroundingText)
{
    EngineBench bench(surroundingText);
    if (!bench.isReady()) {
        state.SkipWithError("no private ibus-daemon (install-deps --test installs it)");
        return;
    }
    std::vector<double> samples;
    int round = 0;
    for (auto _ : state) {
        const double seconds = bench.keyToFirstEdit(round++);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double share) { return samples[size_t(share * double(samples.size() - 1))] * 1000; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
}

// A field that reports its text: one deletion and the commit, at once.
void BM_KeyToCommit_FieldWithItsText(benchmark::State& state)
{
    keyToFirstEdit(state, true);
}
BENCHMARK(BM_KeyToCommit_FieldWithItsText)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// A terminal or XIM field: the first BackSpace; the commit follows the engine's wait for the BackSpaces to land.
void BM_KeyToFirstBackSpace_FieldWithoutItsText(benchmark::State& state)
{
    keyToFirstEdit(state, false);
}
BENCHMARK(BM_KeyToFirstBackSpace_FieldWithoutItsText)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A field reporting a text of the argument's length (60 characters, or 60 million): the per-key work of the engine
// must not grow with it. `report_ms` is the field's report of its text reaching the engine (IBus carries the whole
// text over D-Bus, twice, before the engine sees it), `key_ms` the key completing the abbreviation to the commit.
void BM_KeyInFieldReportingItsText(benchmark::State& state)
{
    EngineBench bench(true);
    if (!bench.isReady()) {
        state.SkipWithError("no private ibus-daemon (install-deps --test installs it)");
        return;
    }
    std::vector<double> reports;
    std::vector<double> keys;
    int round = 0;
    for (auto _ : state) {
        const EngineBench::Timing timing = bench.keyInLongField(round++, qsizetype(state.range(0)));
        state.SetIterationTime(timing.report + timing.key);
        reports.push_back(timing.report);
        keys.push_back(timing.key);
    }
    const auto median = [](std::vector<double> samples) {
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2] * 1000;
    };
    state.counters["report_ms"] = median(reports);
    state.counters["key_ms"] = median(keys);
}
// The engine's own part of a report, inside the figure above: the text before the caret found in what IBus hands
// over, the caret at the end of the argument's number of characters.
void BM_TextBeforeCaret(benchmark::State& state)
{
    const QByteArray text(state.range(0), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(surrounding_text::beforeCodePointCaret(text.constData(), quint64(text.size())));
}
BENCHMARK(BM_TextBeforeCaret)->Arg(60)->Arg(60'000'000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_KeyInFieldReportingItsText)
    ->Arg(60)
    ->Arg(60'000'000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
