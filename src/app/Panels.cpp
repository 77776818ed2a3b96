#include "Panels.h"

#include "clipboard/ClipboardHistoryPanel.h"
#include "panels/SearchHotKey.h"
#include "preferences/Preferences.h"
#include "search/SearchInsertion.h"
#include "search/SearchPanel.h"

namespace zv {

Panels::Panels(Deps services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_hotKey(std::make_unique<SearchHotKey>(m_services.hotKeys))
{
    m_insertion = std::make_unique<SearchInsertion>(
        m_services.pipeline, m_services.accessibility, m_services.pasteboard, m_services.expansion,
        [this] { Q_EMIT permissionWindowRequested(); }, m_services.inputMethod);
}

Panels::~Panels() = default;

void Panels::start()
{
    connect(m_hotKey.get(), &SearchHotKey::pressed, this, &Panels::toggleSearch);
    connect(m_hotKey.get(), &SearchHotKey::clipboardPressed, this, &Panels::toggleClipboardHistory);
    m_hotKey->installHandler();
    m_hotKey->registerShortcut(m_services.preferences.searchShortcut());
    m_hotKey->registerClipboard(m_services.preferences.activeClipboardShortcut());
}

SearchPanel& Panels::searchPanel()
{
    if (!m_searchPanel) {
        m_searchPanel = std::make_unique<SearchPanel>(
            SearchPanel::Deps {m_services.library, m_services.sound, m_services.scheduler, m_services.queries,
                               m_services.focus, m_services.caret, m_services.background});
        connect(m_searchPanel.get(), &SearchPanel::snippetChosen, this,
                [this](const Snippet& snippet) { m_insertion->insert(snippet); });
        connect(m_searchPanel.get(), &SearchPanel::libraryRequested, this, &Panels::libraryRequested);
    }
    return *m_searchPanel;
}

ClipboardHistoryPanel& Panels::clipboardPanel()
{
    if (!m_clipboardPanel)
        m_clipboardPanel = std::make_unique<ClipboardHistoryPanel>(
            ClipboardHistoryPanel::Deps {m_services.history, m_services.scheduler, m_services.clock, m_services.queries,
                                         m_services.focus, m_services.caret});
    return *m_clipboardPanel;
}

void Panels::showSearch()
{
    searchPanel().showPanel();
}

void Panels::showClipboardHistory()
{
    clipboardPanel().showPanel();
}

void Panels::toggleSearch()
{
    searchPanel().toggle();
}

// A hidden search panel ranks nothing: it starts from the library of the moment when it opens. Ranking again on
// every change made the form's keystrokes wait for the whole library to be indexed once the panel had been used.
void Panels::libraryChanged()
{
    if (m_searchPanel && m_searchPanel->isVisible())
        m_searchPanel->model().libraryChanged();
}

void Panels::toggleClipboardHistory()
{
    clipboardPanel().toggle();
}

} // namespace zv
