#include "Gallery.h"

#include "../clipboard/HistoryRig.h"
#include "clipboard/ClipboardHistoryPanel.h"
#include "clipboard/ClipboardHistorySettings.h"
#include "expansion/EngineDoubles.h"
#include "panels/SearchHotKey.h"
#include "preferences/Preferences.h"
#include "search/SearchPanel.h"
#include "support/FakeHotKeys.h"
#include "support/FakeSound.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace zv::gallery {

namespace {

using namespace zv::test;

Snippet demoSnippet(const QString& name, const QString& abbreviation, const QString& text)
{
    static int next = 0;
    Snippet s;
    s.id = QStringLiteral("DEMO-%1").arg(++next);
    s.name = name;
    s.abbreviation = abbreviation;
    s.text = text;
    return s;
}

struct SearchDemo
{
    SearchDemo()
    {
        full.list = {
            demoSnippet(QStringLiteral("Address"), QStringLiteral(";addr"),
                        QStringLiteral("Hauptstrasse 12\n8001 Zürich\nSwitzerland")),
            demoSnippet(QStringLiteral("Best regards"), QStringLiteral(";br"), QStringLiteral("Best regards,\nAnna")),
            demoSnippet(QStringLiteral("Meeting link"), QStringLiteral(";meet"),
                        QStringLiteral("Join the call: https://meet.example/anna-weekly")),
            demoSnippet(QString(), QStringLiteral(";shrug"), QStringLiteral("¯\\_(ツ)_/¯")),
            demoSnippet(QStringLiteral("Thanks for your order"), QString(),
                        QStringLiteral("Thank you for your order. It ships tomorrow, and you will get the tracking "
                                       "number by mail as soon as the parcel is on its way.")),
            demoSnippet(QStringLiteral("Today's date"), QStringLiteral(";date"), QStringLiteral("{date}")),
            // More than the panel holds: the list scrolls and shows its scroll bar.
            demoSnippet(QStringLiteral("Vacation reply"), QStringLiteral(";away"),
                        QStringLiteral("I am away until Monday and will answer then.")),
            demoSnippet(QStringLiteral("Weekly report"), QStringLiteral(";week"),
                        QStringLiteral("This week: done, in progress, next.")),
        };
    }
    FakeSnippetSource full;
    FakeSnippetSource empty;
    FakeSound sound;
    ManualScheduler scheduler;
};

SearchDemo& searchDemo()
{
    static auto* demo = new SearchDemo; // outlives every panel drawn
    return *demo;
}

QWidget* searchPanel(const SnippetSource& library)
{
    SearchDemo& demo = searchDemo();
    auto* panel = new SearchPanel({library, demo.sound, demo.scheduler});
    panel->reset();
    return panel;
}

QByteArray demoPicture()
{
    QImage image(160, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0x4f, 0x8f, 0xe8));
    sky.setColorAt(1, QColor(0xf3, 0xc6, 0x8a));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x2e, 0x5e, 0x3a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(50, 120), 90, 50);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

ClipboardCapture capture(ClipboardItem::Kind kind, const QString& text, const QString& hash, const PasteboardItem& item,
                         qint64 fileCount = 0)
{
    ClipboardCapture c;
    c.kind = kind;
    c.text = text;
    c.hash = hash.repeated(64 / hash.size());
    c.items = {item};
    c.fileCount = fileCount;
    c.byteSize = text.size();
    return c;
}

struct HistoryDemo
{
    HistoryDemo()
    {
        using Kind = ClipboardItem::Kind;
        ClipboardHistoryStore* store = rig.history->store();
        const Date now = rig.scheduler.now();
        const PasteboardItem plain {{pasteboard_type::PlainText, QByteArray("x")}};
        store->add(capture(Kind::Text, QStringLiteral("ssh deploy@build.example -p 2222"), QStringLiteral("a"), plain),
                   now.plus(-86400 * 3));
        store->add(capture(Kind::Files, QStringLiteral("Invoice 2026-11.pdf\nReceipt.pdf\nContract.pdf"),
                           QStringLiteral("b"), {{pasteboard_type::FileUrl, QByteArray("file:///tmp/a")}}, 3),
                   now.plus(-3600 * 5));
        store->add(capture(Kind::Picture, QString(), QStringLiteral("c"), {{pasteboard_type::Png, demoPicture()}}),
                   now.plus(-1800));
        store->add(capture(Kind::RichText, QStringLiteral("Quarterly numbers\nRevenue up 12 %, costs flat."),
                           QStringLiteral("d"), plain),
                   now.plus(-600));
        store->add(
            capture(Kind::Text, QStringLiteral("Let's move the review to Thursday at 10."), QStringLiteral("e"), plain),
            now.plus(-45));
        store->setPinned(store->items().back().id, true);
        rig.history->setPaused(true);
    }
    HistoryRig rig;
    FakeHotKeys hotKeys;
    FakeSound sound;
};

HistoryDemo& historyDemo()
{
    static auto* demo = new HistoryDemo;
    return *demo;
}

// A run whose keyring is locked, over a history from an earlier run (so that it can be cleared).
HistoryRig& noKeyringDemo()
{
    static auto* demo = [] {
        auto* rig = new HistoryRig;
        QDir().mkpath(rig->folder());
        QFile(rig->folder() + QStringLiteral("/index")).open(QIODevice::WriteOnly);
        rig->keychain.failing = true;
        rig->keychain.problem = Keychain::Problem::Locked;
        return rig;
    }();
    // Every rig points the history's folder at its own.
    qputenv("XDG_STATE_HOME", demo->dir.path().toUtf8());
    return *demo;
}

QWidget* historyPanel(HistoryDemo& demo)
{
    auto* panel = new ClipboardHistoryPanel({*demo.rig.history, demo.rig.scheduler, demo.rig.scheduler});
    panel->reset();
    return panel;
}

} // namespace

QWidget* makeSearchPanel()
{
    return searchPanel(searchDemo().full);
}

QWidget* makeSearchPanelEmpty()
{
    return searchPanel(searchDemo().empty);
}

QWidget* makeHistoryPanel()
{
    return historyPanel(historyDemo());
}

QWidget* makeHistoryPanelOff()
{
    static auto* demo = new HistoryRig;
    demo->enabled = false;
    auto* panel = new ClipboardHistoryPanel({*demo->history, demo->scheduler, demo->scheduler});
    panel->reset();
    return panel;
}

QWidget* makeHistoryPanelNoKeyring()
{
    HistoryRig& demo = noKeyringDemo();
    auto* panel = new ClipboardHistoryPanel({*demo.history, demo.scheduler, demo.scheduler});
    panel->reset();
    return panel;
}

QWidget* makeClipboardSettingsNoKeyring()
{
    HistoryRig& demo = noKeyringDemo();
    static auto* defaults = new Defaults;
    static auto* preferences = new Preferences(*defaults);
    static FakeHotKeys hotKeys;
    static auto* hotKey = new SearchHotKey(hotKeys);
    static FakeSound sound;
    preferences->setClipboardHistoryEnabled(true);
    demo.history->store();
    return new ClipboardHistorySettings({*preferences, *hotKey, *demo.history, sound});
}

QWidget* makeClipboardSettings()
{
    HistoryDemo& demo = historyDemo();
    static auto* defaults = new Defaults;
    static auto* preferences = new Preferences(*defaults);
    static auto* hotKey = new SearchHotKey(demo.hotKeys);
    preferences->setClipboardHistoryEnabled(true);
    return new ClipboardHistorySettings({*preferences, *hotKey, *demo.rig.history, demo.sound});
}

// A Wayland desktop without data control, the program on Qt's Wayland platform (GNOME).
QWidget* makeClipboardSettingsOnlyWhenActive()
{
    HistoryDemo& demo = historyDemo();
    static auto* defaults = new Defaults;
    static auto* preferences = new Preferences(*defaults);
    static auto* hotKey = new SearchHotKey(demo.hotKeys);
    preferences->setClipboardHistoryEnabled(true);
    ClipboardHistorySettings::Deps deps {*preferences, *hotKey, *demo.rig.history, demo.sound};
    deps.copiesSeenOnlyWhenActive = true;
    return new ClipboardHistorySettings(deps);
}

} // namespace zv::gallery
