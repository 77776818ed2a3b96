#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

namespace zv {

// The desktop's selection as a client without a window follows and sets it (data-control on Wayland), reached
// from the main thread: the reading and serving of the content happen elsewhere.
class SelectionChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes `items` the selection (an empty list clears it); `write` numbers this process's writes, rising.
    virtual void setSelection(const QList<PasteboardItem>& items, quint64 write) = 0;

Q_SIGNALS:
    // On the main thread: first the selection found at the start, then once per change of the selection, in the
    // desktop's order. `ownWrite`: the number of this
    // process's write that made it (nothing was read), else 0. `afterWrite`: the last of this process's writes the
    // desktop had taken before the change.
    void selectionChanged(const QList<PasteboardItem>& items, quint64 ownWrite, quint64 afterWrite);
    // An application asked for the content of this process's write `write` as `mimeType`.
    void contentRequested(quint64 write, const QString& mimeType);
    // The desktop took the selection away from this client for good.
    void lost();
};

} // namespace zv
