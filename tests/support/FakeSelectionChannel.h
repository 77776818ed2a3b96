#pragma once

#include "platform/wayland/SelectionChannel.h"

#include <utility>

namespace zv::test {

// The desktop's selection as the data-control client reports it, driven by the test: `report` plays the desktop's
// notices; the writes asked for are kept in order.
class FakeSelectionChannel final : public SelectionChannel
{
public:
    void setSelection(const QList<PasteboardItem>& items, quint64 write) override { writes.append({items, write}); }

    // The selection changed as the desktop says (someone else's copy unless `ownWrite`).
    void report(const QList<PasteboardItem>& items, quint64 ownWrite = 0, std::optional<quint64> afterWrite = {})
    {
        Q_EMIT selectionChanged(items, ownWrite, afterWrite.value_or(writes.isEmpty() ? 0 : writes.last().second));
    }
    // An application asks for the content of our write `write`.
    void request(quint64 write, const QString& mimeType) { Q_EMIT contentRequested(write, mimeType); }
    // The desktop takes our latest write and reports it back.
    void echoLastWrite() { report({}, writes.last().second, writes.last().second); }

    QList<std::pair<QList<PasteboardItem>, quint64>> writes;
};

} // namespace zv::test
