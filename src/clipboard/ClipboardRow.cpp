#include "ClipboardRow.h"

#include "preferences/SettingsSync.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace zv::ClipboardRow {

QString symbol(ClipboardItem::Kind kind)
{
    switch (kind) {
    case ClipboardItem::Kind::Text:
        return QStringLiteral("doc.plaintext");
    case ClipboardItem::Kind::RichText:
        return QStringLiteral("textformat");
    case ClipboardItem::Kind::Files:
        return QStringLiteral("doc.on.doc");
    case ClipboardItem::Kind::Picture:
        return QStringLiteral("photo");
    }
    return QString();
}

QString kindLabel(const ClipboardItem& item)
{
    switch (item.kind) {
    case ClipboardItem::Kind::Text:
        return QCoreApplication::translate("ClipboardRow", "Text", "Item kind");
    case ClipboardItem::Kind::RichText:
        return QCoreApplication::translate("ClipboardRow", "Rich Text", "Item kind (also the badge on rich snippets)");
    case ClipboardItem::Kind::Picture:
        return QCoreApplication::translate("ClipboardRow", "Picture", "Item kind");
    case ClipboardItem::Kind::Files:
        return QCoreApplication::translate("ClipboardRow", "%n files", "Item kind with count", int(item.fileCount));
    }
    return QString();
}

QString title(const ClipboardItem& item)
{
    qsizetype length = std::min(item.text.size(), maxTitleLength);
    if (length > 0 && length < item.text.size() && item.text.at(length - 1).isHighSurrogate())
        --length;
    QString text = item.text.left(length);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString subtitle(const ClipboardItem& item, Date now)
{
    // The same named, wide relative form as the settings' "Last synced" line.
    return kindLabel(item) + QStringLiteral(" · ") + SettingsSync::relativeDateText(item.date, now, QLocale().name());
}

} // namespace zv::ClipboardRow
