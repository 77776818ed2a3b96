#include "Application.h"

#include "AppInfo.h"
#include "Panels.h"

#include "clipboard/ClipboardHistory.h"
#include "core/Settings.h"
#include "expansion/Expander.h"
#include "expansion/ExpansionPipeline.h"
#include "expansion/TextInserter.h"
#include "expansion/Typewriter.h"
#include "library/Placeholders.h"
#include "library/RichTextPasteboard.h"
#include "library/RichTextPlaceholders.h"
#include "library/ZivadarItore.h"
#include "platform/Accessibility.h"
#include "platform/Pasteboard.h"
#include "platform/Sound.h"
#include "preferences/SettingsSync.h"
#include "preferences/SyncedSettings.h"
#include "search/SearchHotKey.h"
#include "uikit/UXKit.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zv {

namespace {

// The expander reads the snippets straight from the store, so a reload sees the current library.
class StoreSnippets final : public SnippetSource
{
public:
    explicit StoreSnippets(const ZivadarItore& store)
        : m_store(store)
    { }
    const std::vector<Snippet>& zivadari() const override { return m_store.library().zivadari; }
    quint64 generation() const override { return m_store.generation(); }

private:
    const ZivadarItore& m_store;
};

} // namespace

Application::Application(PlatformServices platform, Defaults& defaults, Scheduler& scheduler, Clock& clock,
                         qint64 ownPid, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_hooks(std::move(hooks))
{
    m_preferences = std::make_unique<Preferences>(defaults, preferencePorts());
    m_store = ZivadarItore::create(defaults, scheduler, clock, [this] { return m_preferences->prefix(); });
    m_snippets = std::make_unique<StoreSnippets>(*m_store);

    const SnippetExpansion expansion = makeSnippetExpansion();
    m_inserter = std::make_unique<TextInserter>(platform.pasteboard, platform.poster, scheduler, expansion);
    m_typewriter = std::make_unique<Typewriter>(platform.poster, *m_inserter, platform.pasteboard, scheduler, expansion,
                                                *m_preferences);
    m_pipeline = std::make_unique<ExpansionPipeline>(*m_inserter, *m_typewriter, platform.accessibility,
                                                     platform.pasteboard, scheduler, expansion, *m_preferences);
    m_pipeline->reduceMotion = m_hooks.reduceMotion;
    m_pipeline->showOverlay = m_hooks.showOverlay;
    m_expander = std::make_unique<Expander>(platform.tap, platform.workspace, platform.accessibility, platform.sound,
                                            scheduler, clock, *m_snippets, *m_preferences, *m_pipeline, ownPid);
    m_sync = std::make_unique<SettingsSync>(scheduler, clock);
    m_clipboardHistory = makeClipboardHistory();
    m_panels = makePanels(expansion);
}

std::unique_ptr<Panels> Application::makePanels(const SnippetExpansion& expansion)
{
    if (!m_platform.hotKeys)
        return nullptr;
    return std::make_unique<Panels>(
        Panels::Services {*m_platform.hotKeys, *m_preferences, *m_snippets, *m_clipboardHistory, *m_pipeline,
                          m_platform.accessibility, m_platform.pasteboard, m_platform.sound, m_scheduler, m_clock,
                          expansion, &m_platform.layout, m_platform.queries, m_platform.windowFocus});
}

std::unique_ptr<ClipboardHistory> Application::makeClipboardHistory()
{
    ClipboardHistory::StoreFactory makeStore = [platform = m_platform]() -> std::unique_ptr<ClipboardHistoryStore> {
        if (!platform.keychain || !platform.crypto)
            return nullptr;
        return ClipboardHistory::makeDefaultStore(*platform.keychain, *platform.crypto,
                                                  AESClipboardCipher::defaultService);
    };
    ClipboardHistory::Ports ports;
    ports.isEnabled = [this] { return m_preferences->clipboardHistoryEnabled(); };
    ports.keepRule = [this] { return m_preferences->clipboardKeep(); };
    ports.beep = [this] { m_platform.sound.play(QStringLiteral("bell")); };
    ports.isTrusted = [this] { return m_platform.accessibility.isTrusted(); };
    ports.pasteItems = [this](const ClipboardPayload& items) { m_inserter->pasteItems(items); };
    ports.installOwnWriteHook = [this](std::function<void(qint64)> hook) {
        m_inserter->onPasteboardWrite = std::move(hook);
    };
    return std::make_unique<ClipboardHistory>(m_platform.pasteboard, m_scheduler, m_clock, m_defaults,
                                              std::move(makeStore), std::move(ports), m_store.get());
}

Application::~Application()
{
    if (&UXKit::scheduler() == &m_scheduler)
        UXKit::setScheduler(nullptr);
    if (m_refreshTimer)
        m_scheduler.cancel(m_refreshTimer);
}

Preferences::Ports Application::preferencePorts()
{
    // The expander is built after the preferences; a side effect that runs before it exists has nothing to do.
    Preferences::Ports ports;
    ports.applyAppearance = [this](Preferences::Appearance appearance) {
        if (m_hooks.applyAppearance)
            m_hooks.applyAppearance(appearance);
    };
    ports.refreshExpander = [this] {
        if (m_expander)
            m_expander->refresh();
    };
    ports.registerSearchShortcut = [this](const std::optional<KeyShortcut>& shortcut) {
        if (m_panels)
            m_panels->hotKey().registerShortcut(shortcut);
    };
    ports.registerClipboardShortcut = [this](const std::optional<KeyShortcut>& shortcut) {
        if (m_panels)
            m_panels->hotKey().registerClipboard(shortcut);
    };
    ports.refreshClipboardHistory = [this] {
        if (m_clipboardHistory)
            m_clipboardHistory->refresh();
    };
    return ports;
}

SnippetExpansion Application::makeSnippetExpansion()
{
    SnippetExpansion expansion;
    expansion.expandText = [this](const QString& text, const std::optional<QString>& clipboard) {
        const Placeholders::Expansion e =
            Placeholders::expand(text, Placeholders::currentContext(m_clock.now(), clipboard));
        return ExpandedText {e.text, e.cursorOffset};
    };
    expansion.expandRich = [this](const RichText& rich, const std::optional<QString>& clipboard) {
        const RichTextPlaceholders::Expansion e =
            RichTextPlaceholders::expandingPlaceholders(rich, Placeholders::currentContext(m_clock.now(), clipboard));
        const PasteboardItem item = RichTextPasteboard::pasteboardItem(
            e.rich.paragraphs, RichText::plainText(e.rich.paragraphs), m_store->pictures().pictureData(e.rich.pictures),
            QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        return ExpandedRichItem {item, e.cursorOffset};
    };
    return expansion;
}

void Application::launch()
{
    // Before any window or colour exists: the kit's accent becomes the application's purple.
    useApplicationAccent();
    UXKit::setScheduler(&m_scheduler);
    m_preferences->applyAppearance();

    m_store->onChange = [this] { m_expander->reloadAbbreviations(); };
    m_store->load(true);

    if (m_panels)
        m_panels->start();
    m_clipboardHistory->start();

    m_expander->refresh();

    startSettingsSync();

    m_refreshTimer = m_scheduler.every(refreshInterval, [this] { refreshTick(); });
}

void Application::refreshTick()
{
    m_expander->refresh();
}

void Application::startSettingsSync()
{
    m_sync->start(settings::syncApplicationId, appDisplayName(), makeSyncedSettings(m_defaults, &m_platform.layout),
                  m_defaults, [this] { applySyncedSettings(*m_preferences, {}); });
    // Another computer may have written while this one was in the background.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, m_sync.get(), [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_sync->readFolder();
        });
}

} // namespace zv
