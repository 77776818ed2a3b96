#pragma once

#include "ClipboardItem.h"
#include "ClipboardThumbnails.h"
#include "uikit/UXPanelView.h"

#include <functional>
#include <optional>

class QStandardItemModel;

namespace zv {

class Clock;
class ClipboardPanelModel;
class UXLabel;
class UXLinkButton;

// The clipboard history panel's content: the query field, a banner while recording is paused, the "Pinned" and
// "Recent" sections of two-line rows (symbol or thumbnail, text, kind and age) or a message in their place, and a
// footer with the hint and the actions on the selected item. It changes nothing itself: every action goes to the
// panel model or its history.
class ClipboardHistoryView : public UXPanelView
{
    Q_OBJECT
public:
    static constexpr QSize size {520, 400};

    ClipboardHistoryView(ClipboardPanelModel& model, const Clock& clock, QWidget* parent = nullptr);

    // Shows the model and the history as they are now.
    void refresh();

    UXLabel* banner() const { return m_banner; }
    QMenu* itemMenu(const ClipboardItem& item);
    ClipboardThumbnails& thumbnails() { return m_thumbnails; }
    // Asks for the thumbnails of the picture rows in sight; each viewport paint does so.
    void requestThumbnailsInSight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFooter();
    void fillRows(const std::vector<ClipboardItem>& pinned, const std::vector<ClipboardItem>& recent);
    void addSection(const QString& title, const std::vector<ClipboardItem>& items);
    void showSelection();
    void updateFooter();
    std::optional<ClipboardItem> itemAt(int row) const;
    void togglePin(const ClipboardItem& item);
    void makeSnippet(const ClipboardItem& item);
    void showContextMenu(const QPoint& position);
    void showThumbnail(const QString& id);
    void forgetGoneThumbnails();

    ClipboardPanelModel& m_model;
    const Clock& m_clock;
    QStandardItemModel* m_rows;
    ClipboardThumbnails m_thumbnails;
    bool m_thumbnailsAsked = false;
    std::vector<ClipboardItem> m_shown; // the items behind the rows, in row order (headers are none)
    std::vector<int> m_itemOfRow;
    UXLabel* m_banner;
    UXLinkButton* m_pin;
    UXLinkButton* m_makeSnippet;
    UXLinkButton* m_delete;
    UXLinkButton* m_clear;
    bool m_filling = false;
};

} // namespace zv
