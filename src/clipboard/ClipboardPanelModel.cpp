#include "ClipboardPanelModel.h"

#include "ClipboardHistory.h"

#include <algorithm>

namespace zv {

ClipboardPanelModel::ClipboardPanelModel(ClipboardHistory& history, QObject* parent)
    : QObject(parent)
    , m_history(history)
{ }

std::vector<ClipboardItem> ClipboardPanelModel::Items::all() const
{
    std::vector<ClipboardItem> list = pinned;
    list.insert(list.end(), recent.cbegin(), recent.cend());
    return list;
}

ClipboardPanelModel::Items ClipboardPanelModel::items() const
{
    if (!m_history.isEnabled())
        return {};
    ClipboardHistoryStore* store = m_history.store();
    if (!store)
        return {};
    ClipboardHistoryStore::SearchResult found = store->search(m_query);
    return {std::move(found.pinned), std::move(found.recent)};
}

std::optional<QString> ClipboardPanelModel::message(const Items& items) const
{
    return messageFor(m_history.isEnabled(), m_history.keyProblem(), items.isEmpty(), m_query);
}

std::optional<QString> ClipboardPanelModel::messageFor(bool enabled, Keychain::Problem keyProblem, bool empty,
                                                       const QString& query)
{
    if (!enabled)
        return tr("Clipboard history is off. Turn it on in Settings › Clipboard History.",
                  "Panel when the feature is off");
    if (!empty)
        return std::nullopt;
    if (keyProblem != Keychain::Problem::None)
        return keyProblemText(keyProblem);
    if (!query.trimmed().isEmpty())
        return tr("Nothing in the history matches “%1”.", "Panel: no search results").arg(query);
    return tr("Nothing copied yet.", "Panel: empty state");
}

QString ClipboardPanelModel::keyProblemText(Keychain::Problem problem)
{
    switch (problem) {
    case Keychain::Problem::None:
        return {};
    case Keychain::Problem::NoService:
        return tr("Clipboard history is unavailable: no keyring is running.", "Panel and settings: no key");
    case Keychain::Problem::Locked:
        return tr("Clipboard history is unavailable: the keyring is locked.", "Panel and settings: no key");
    case Keychain::Problem::Refused:
        return tr("Clipboard history is unavailable: access to the keyring was refused.", "Panel and settings: no key");
    case Keychain::Problem::NoAnswer:
        return tr("Clipboard history is unavailable: the keyring did not answer.", "Panel and settings: no key");
    case Keychain::Problem::Failed:
        break;
    }
    return tr("Clipboard history is unavailable: the keyring reported an error.", "Panel and settings: no key");
}

std::optional<QString> ClipboardPanelModel::banner() const
{
    if (!m_history.isEnabled())
        return std::nullopt;
    // A history whose folder is refused says why, where the pause is said otherwise.
    const ClipboardHistoryStore* store = m_history.existingStore();
    if (store && !store->unavailableReason().isEmpty())
        return tr("Clipboard history is unavailable: %1", "Panel banner").arg(store->unavailableReason());
    if (!m_history.isPaused())
        return std::nullopt;
    return pausedText();
}

QString ClipboardPanelModel::pausedText()
{
    return tr("Clipboard history is paused.", "Panel banner");
}

bool ClipboardPanelModel::canClear(const Items& visible)
{
    const std::vector<ClipboardItem> all = visible.all();
    return std::any_of(all.cbegin(), all.cend(), [](const ClipboardItem& item) { return !item.pinned; });
}

void ClipboardPanelModel::setQuery(const QString& query)
{
    if (m_query != query) {
        m_query = query;
        Q_EMIT queryChanged();
    }
    selectFirst();
}

void ClipboardPanelModel::setSelection(const std::optional<QString>& id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void ClipboardPanelModel::reset()
{
    setQuery(QString());
    selectFirst();
}

void ClipboardPanelModel::selectFirst()
{
    const std::vector<ClipboardItem> visible = items().all();
    setSelection(visible.empty() ? std::nullopt : std::optional<QString>(visible.front().id));
}

std::optional<ClipboardItem> ClipboardPanelModel::selectedItem() const
{
    if (!m_selection)
        return std::nullopt;
    const std::vector<ClipboardItem> visible = items().all();
    const auto it = std::find_if(visible.cbegin(), visible.cend(),
                                 [this](const ClipboardItem& item) { return item.id == *m_selection; });
    if (it == visible.cend())
        return std::nullopt;
    return *it;
}

void ClipboardPanelModel::moveSelection(int offset)
{
    const std::vector<ClipboardItem> visible = items().all();
    if (visible.empty())
        return;
    qsizetype current = -1;
    for (size_t i = 0; m_selection && i < visible.size(); ++i) {
        if (visible[i].id == *m_selection) {
            current = qsizetype(i);
            break;
        }
    }
    const qsizetype target = std::clamp<qsizetype>(current + offset, 0, qsizetype(visible.size()) - 1);
    setSelection(visible[size_t(target)].id);
}

void ClipboardPanelModel::pasteSelected()
{
    std::optional<ClipboardItem> item = selectedItem();
    if (!item) {
        const std::vector<ClipboardItem> visible = items().all();
        if (!visible.empty())
            item = visible.front();
    }
    if (!item) {
        m_history.beep();
        return;
    }
    paste(*item);
}

void ClipboardPanelModel::paste(const ClipboardItem& item)
{
    Q_EMIT pasteRequested(item);
}

void ClipboardPanelModel::close()
{
    Q_EMIT closeRequested();
}

void ClipboardPanelModel::remove(const ClipboardItem& item)
{
    const std::vector<ClipboardItem> visible = items().all();
    std::optional<QString> neighbour;
    const auto it = std::find(visible.cbegin(), visible.cend(), item);
    if (it != visible.cend()) {
        if (it + 1 != visible.cend())
            neighbour = (it + 1)->id;
        else if (it != visible.cbegin())
            neighbour = (it - 1)->id;
    }
    m_history.remove(item);
    setSelection(neighbour);
}

void ClipboardPanelModel::clearHistory()
{
    m_history.clear();
    selectFirst();
}

} // namespace zv
