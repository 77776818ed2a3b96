#pragma once

#include "ClipboardItem.h"
#include "platform/Keychain.h"

#include <QObject>

#include <optional>
#include <vector>

namespace zv {

class ClipboardHistory;

// The state behind the clipboard history panel: the query, the selected item and what the keys and buttons do
// with it. The visible items are read anew from the history for every operation, so a copy recorded while the
// panel is open shows at once; a selected id that is no longer visible counts as no selection.
class ClipboardPanelModel : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardPanelModel(ClipboardHistory& history, QObject* parent = nullptr);

    struct Items
    {
        std::vector<ClipboardItem> pinned;
        std::vector<ClipboardItem> recent;

        bool isEmpty() const { return pinned.empty() && recent.empty(); }
        // Pinned first, then recent.
        std::vector<ClipboardItem> all() const;
    };

    QString query() const { return m_query; }
    std::optional<QString> selection() const { return m_selection; }
    ClipboardHistory& history() { return m_history; }

    // The items matching the query, nothing while the history is off or has no store.
    Items items() const;
    // The message shown instead of `items`, the ones now visible, or none when they show.
    std::optional<QString> message(const Items& items) const;
    // Without a key (`keyProblem` not None) nothing can show, and the reason takes the place of the empty state.
    static std::optional<QString> messageFor(bool enabled, Keychain::Problem keyProblem, bool empty,
                                             const QString& query);
    // Why the history records nothing, for the panel and the settings page; empty for None.
    static QString keyProblemText(Keychain::Problem problem);
    // The banner over the list while recording is paused or the history unavailable (with the reason), or none.
    std::optional<QString> banner() const;
    static QString pausedText();
    // "Clear History" is enabled when a visible item is not pinned.
    static bool canClear(const Items& visible);
    // Stores the query and selects the first match.
    void setQuery(const QString& query);
    void setSelection(const std::optional<QString>& id);
    // Each showing of the panel: empty query, first item selected.
    void reset();
    void selectFirst();
    std::optional<ClipboardItem> selectedItem() const;
    // The arrow keys: clamped at both ends; from no selection both directions select the first item.
    void moveSelection(int offset);
    // Return: the selected item, or the first, is pasted; nothing to paste beeps.
    void pasteSelected();
    // Announces `item` to paste, and the panel to close; the panel does both.
    void paste(const ClipboardItem& item);
    void close();
    // Removes the item and selects its neighbour (the next one, else the one before).
    void remove(const ClipboardItem& item);
    // Removes every unpinned item and selects the first that is left.
    void clearHistory();

Q_SIGNALS:
    void queryChanged();
    void selectionChanged();
    void pasteRequested(const zv::ClipboardItem& item);
    void closeRequested();

private:
    ClipboardHistory& m_history;
    QString m_query;
    std::optional<QString> m_selection;
};

} // namespace zv
