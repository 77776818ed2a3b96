#include "platform/mime/ClipboardFileList.h"

#include <QUrl>

namespace zv::clipboard_file_list {

namespace {

// The entries of a text/uri-list: one per line, comment lines (#) left out.
QList<QByteArray> uriListEntries(const QByteArray& list)
{
    QList<QByteArray> entries;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            entries.append(line);
    }
    return entries;
}

bool isFileUrl(const QByteArray& entry)
{
    return QUrl(QString::fromUtf8(entry), QUrl::StrictMode).isLocalFile();
}

} // namespace

QList<PasteboardItem> split(const PasteboardItem& item)
{
    const auto list = item.constFind(pasteboard_type::FileUrl);
    if (list == item.cend())
        return {item};
    QList<QByteArray> files;
    QList<QByteArray> others;
    for (const QByteArray& entry : uriListEntries(list.value()))
        (isFileUrl(entry) ? files : others).append(entry);
    if (files.isEmpty())
        return {item};
    PasteboardItem first = item;
    if (others.isEmpty())
        first.remove(pasteboard_type::FileUrl);
    else
        first.insert(pasteboard_type::FileUrl, others.join("\r\n") + "\r\n");
    QList<PasteboardItem> items;
    for (const QByteArray& file : files) {
        PasteboardItem one = items.isEmpty() ? first : PasteboardItem {};
        one.insert(pasteboard_type::FileUrl, file);
        items.append(one);
    }
    return items;
}

PasteboardItem join(const QList<PasteboardItem>& items)
{
    if (items.isEmpty())
        return {};
    PasteboardItem joined = items.first();
    QList<QByteArray> entries;
    for (const PasteboardItem& item : items) {
        if (item.contains(pasteboard_type::FileUrl))
            entries.append(uriListEntries(item.value(pasteboard_type::FileUrl)));
    }
    if (entries.size() > 1)
        joined.insert(pasteboard_type::FileUrl, entries.join("\r\n") + "\r\n");
    return joined;
}

} // namespace zv::clipboard_file_list
