#include "HistoryRig.h"
#include "clipboard/ClipboardHistoryPanel.h"
#include "clipboard/ClipboardHistorySettings.h"
#include "clipboard/ClipboardHistoryView.h"
#include "clipboard/ClipboardRow.h"
#include "panels/SearchHotKey.h"
#include "preferences/Preferences.h"
#include "support/Child.h"
#include "support/FakeHotKeys.h"
#include "support/FakeSound.h"
#include "support/FakeWindowFocus.h"
#include "uikit/PanelRowDelegate.h"
#include "uikit/UXButton.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXToggleRow.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

// The history rig with a panel over it; items are recorded as copies from another application.
struct PanelRig : HistoryRig
{
    PanelRig() { history->start(); }

    // Records texts, the last one newest; returns nothing.
    void record(const QStringList& texts)
    {
        for (const QString& text : texts) {
            copy(text);
            notice();
        }
    }
    void pin(const QString& text)
    {
        for (const ClipboardItem& item : history->store()->items())
            if (item.text == text)
                history->setPinned(item.id, true);
    }
    QStringList visible() const
    {
        QStringList out;
        for (const ClipboardItem& item : model().items().all())
            out << item.text;
        return out;
    }
    QString selected() const
    {
        const auto item = model().selectedItem();
        return item ? item->text : QStringLiteral("<none>");
    }
    ClipboardPanelModel& model() const { return panel->model(); }
    ClipboardHistoryView& view() { return panel->view(); }
    template <typename T> T* child(const char* name) { return panel->findChild<T*>(QLatin1String(name)); }
    void key(Qt::Key key) { QTest::keyClick(view().field(), key); }

    // Another run of the program over the same folder and keychain: a new history and panel.
    void restart()
    {
        panel.reset();
        history = makeHistory();
        history->start();
        panel = makePanel();
    }
    std::unique_ptr<ClipboardHistoryPanel> makePanel()
    {
        return std::make_unique<ClipboardHistoryPanel>(
            ClipboardHistoryPanel::Deps {*history, scheduler, scheduler, nullptr, &focus});
    }

    FakeWindowFocus focus;
    std::unique_ptr<ClipboardHistoryPanel> panel = makePanel();
};

// What the settings page is made with besides the history.
struct PageServices
{
    ClipboardHistorySettings::Deps deps(ClipboardHistory& history) { return {preferences, hotKey, history, sound}; }

    Defaults defaults;
    Preferences preferences {defaults};
    FakeHotKeys hotKeys;
    SearchHotKey hotKey {hotKeys};
    FakeSound sound;
};

} // namespace

TEST(ClipboardPanelModel, MovesSelectsAndFallsBackAtTheEnds)
{
    struct Case
    {
        const char* name;
        std::optional<QString> start; // text of the selected item, none for no selection
        std::vector<int> moves;
        QString expected;
    };
    const Case cases[] = {
        {"down on the last stays", QStringLiteral("a"), {+1}, "a"},
        {"up on the first stays", QStringLiteral("c"), {-1}, "c"},
        {"up from nothing selects the first", std::nullopt, {-1}, "c"},
        {"down from nothing selects the first", std::nullopt, {+1}, "c"},
        {"down twice from the first", QStringLiteral("c"), {+1, +1}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig;
        rig.record({"a", "b", "c"});
        rig.model().reset();
        std::optional<QString> id;
        for (const ClipboardItem& item : rig.model().items().all())
            if (c.start && item.text == *c.start)
                id = item.id;
        rig.model().setSelection(id);
        for (int step : c.moves)
            rig.model().moveSelection(step);
        EXPECT_EQ(rig.selected(), c.expected);
    }
}

TEST(ClipboardPanelModel, EmptyHistoryHasNoSelectionAndReturnBeeps)
{
    PanelRig rig;
    rig.model().reset();
    EXPECT_EQ(rig.model().selection(), std::nullopt);
    rig.model().moveSelection(+1);
    EXPECT_EQ(rig.model().selection(), std::nullopt);
    const qint64 before = rig.pasteboard.changeCount();
    rig.model().pasteSelected();
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(rig.pasteboard.changeCount(), before) << "nothing pasted";
}

TEST(ClipboardPanelModel, QueryDeleteAndClearChooseTheNextSelection)
{
    PanelRig rig;
    rig.record({"apple", "banana", "cherry", "apricot"});
    rig.pin("banana");
    rig.model().reset();
    EXPECT_EQ(rig.visible(), (QStringList {"banana", "apricot", "cherry", "apple"})) << "pinned first";

    rig.model().setQuery("ap");
    EXPECT_EQ(rig.selected(), "apricot") << "typing selects the first match";
    rig.model().setQuery("nothing");
    EXPECT_EQ(rig.model().selection(), std::nullopt);

    rig.model().setQuery("");
    const auto items = rig.model().items().all();
    rig.model().remove(items.back()); // the last visible: its neighbour is the one before
    EXPECT_EQ(rig.selected(), "cherry");
    rig.model().remove(items[1]); // "apricot": the next one
    EXPECT_EQ(rig.selected(), "cherry");

    rig.model().clearHistory();
    EXPECT_EQ(rig.visible(), QStringList {"banana"}) << "pinned items stay";
    EXPECT_EQ(rig.selected(), "banana");
    rig.model().remove(rig.model().items().all().front());
    EXPECT_EQ(rig.model().selection(), std::nullopt) << "the only item gone";
}

TEST(ClipboardPanelModel, HistoryOffShowsNothingAndKeepsTheItems)
{
    PanelRig rig;
    rig.record({"kept"});
    rig.enabled = false;
    rig.model().reset();
    EXPECT_TRUE(rig.model().items().isEmpty());
    EXPECT_EQ(rig.texts(), QStringList {"kept"});
}

TEST(ClipboardRow, SaysWhatTheItemIsAndHowOld)
{
    ClipboardItem files;
    files.kind = ClipboardItem::Kind::Files;
    files.fileCount = 3;
    files.date = Date::fromSeconds(1'700'000'000 - 300);
    EXPECT_EQ(ClipboardRow::subtitle(files, Date::fromSeconds(1'700'000'000)), "3 files · 5 minutes ago");

    ClipboardItem text;
    text.text = QStringLiteral("one\ntwo");
    EXPECT_EQ(ClipboardRow::title(text), "one two");
    EXPECT_EQ(ClipboardRow::kindLabel(text), "Text");
    // A copied text of megabytes gives a row of one line's worth, not cut inside a character.
    const QString face = QString::fromUtf8("\U0001F600");
    text.text = QString(ClipboardRow::maxTitleLength - 1, QLatin1Char('x')) + face + QString(1'000'000, u'y');
    EXPECT_EQ(ClipboardRow::title(text), QString(ClipboardRow::maxTitleLength - 1, QLatin1Char('x')));
    struct Case
    {
        ClipboardItem::Kind kind;
        const char* label;
        const char* symbol;
    };
    for (const Case& c : {Case {ClipboardItem::Kind::Text, "Text", "doc.plaintext"},
                          Case {ClipboardItem::Kind::RichText, "Rich Text", "textformat"},
                          Case {ClipboardItem::Kind::Picture, "Picture", "photo"},
                          Case {ClipboardItem::Kind::Files, "0 files", "doc.on.doc"}}) {
        SCOPED_TRACE(c.label);
        ClipboardItem item;
        item.kind = c.kind;
        EXPECT_EQ(ClipboardRow::kindLabel(item), c.label);
        EXPECT_EQ(ClipboardRow::symbol(c.kind), c.symbol);
    }
}

TEST(ClipboardPanelModel, ChoosesTheListOrAMessage)
{
    using Problem = Keychain::Problem;
    struct Case
    {
        const char* name;
        bool enabled;
        Problem keyProblem;
        bool empty;
        QString query;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"off, even with items", false, Problem::None, false, "",
         "Clipboard history is off. Turn it on in Settings › Clipboard History."},
        {"off says off, whatever the keyring", false, Problem::Locked, true, "",
         "Clipboard history is off. Turn it on in Settings › Clipboard History."},
        {"items", true, Problem::None, false, "x", std::nullopt},
        {"nothing copied", true, Problem::None, true, "", "Nothing copied yet."},
        {"a blank query is no query", true, Problem::None, true, "   ", "Nothing copied yet."},
        {"the query as typed", true, Problem::None, true, "ab ", "Nothing in the history matches “ab ”."},
        {"no key: the reason, not an empty history", true, Problem::Locked, true, "",
         "Clipboard history is unavailable: the keyring is locked."},
        {"no key: the reason, not a search without matches", true, Problem::NoService, true, "ab",
         "Clipboard history is unavailable: no keyring is running."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipboardPanelModel::messageFor(c.enabled, c.keyProblem, c.empty, c.query), c.message);
    }
}

// Without a key the panel and the settings page say why the history shows nothing, in the same words, until the
// key comes back.
TEST(ClipboardHistoryView, PanelAndSettingsSayWhyThereIsNoHistory)
{
    using Problem = Keychain::Problem;
    const struct
    {
        Problem problem;
        QString text;
    } cases[] = {
        {Problem::NoService, "Clipboard history is unavailable: no keyring is running."},
        {Problem::Locked, "Clipboard history is unavailable: the keyring is locked."},
        {Problem::Refused, "Clipboard history is unavailable: access to the keyring was refused."},
        {Problem::NoAnswer, "Clipboard history is unavailable: the keyring did not answer."},
        {Problem::Failed, "Clipboard history is unavailable: the keyring reported an error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PanelRig rig;
        PageServices services;
        services.preferences.setClipboardHistoryEnabled(true);
        rig.keychain.failing = true;
        rig.keychain.problem = c.problem;
        rig.restart();
        ClipboardHistorySettings page(services.deps(*rig.history));
        rig.record({"unrecorded"});
        rig.panel->reset();
        EXPECT_EQ(rig.view().message()->text(), c.text);
        auto* status = page.findChild<UXLabel*>(QStringLiteral("historyStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), c.text);
        EXPECT_FALSE(status->isHidden());

        rig.keychain.failing = false;
        rig.record({"recorded"});
        EXPECT_EQ(rig.visible(), QStringList {"recorded"});
        EXPECT_TRUE(rig.view().message()->isHidden());
        EXPECT_TRUE(status->isHidden());
    }
}

TEST(ClipboardHistorySettings, ClearHistorySaysWhyItCouldNotClear)
{
    PanelRig rig;
    PageServices services;
    const QString elsewhere = rig.linkFolderElsewhere({QStringLiteral("index")});
    rig.keychain.failing = true;
    rig.restart();
    ClipboardHistorySettings page(services.deps(*rig.history));
    auto* clear = child<UXButton>(page, "clearHistory");
    ASSERT_TRUE(clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/index")));
    auto* status = page.findChild<UXLabel*>(QStringLiteral("historyStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("The history could not be cleared: ")))
        << status->text().toStdString();
    EXPECT_FALSE(status->isHidden());
}

// A Wayland desktop without data control shows other apps' copies only to the active window: the page says so while
// the history is on.
TEST(ClipboardHistorySettings, SaysWhenTheDesktopShowsCopiesOnlyToTheActiveWindow)
{
    PanelRig rig;
    PageServices services;
    services.preferences.setClipboardHistoryEnabled(true);
    ClipboardHistorySettings::Deps deps = services.deps(*rig.history);
    deps.copiesSeenOnlyWhenActive = true;
    ClipboardHistorySettings page(deps);
    auto* status = page.findChild<UXLabel*>(QStringLiteral("historyStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), ClipboardHistorySettings::onlyWhenActiveText());
    EXPECT_FALSE(status->isHidden());
    services.preferences.setClipboardHistoryEnabled(false);
    EXPECT_TRUE(status->isHidden());

    ClipboardHistorySettings everywhere(services.deps(*rig.history));
    services.preferences.setClipboardHistoryEnabled(true);
    EXPECT_TRUE(everywhere.findChild<UXLabel*>(QStringLiteral("historyStatus"))->isHidden());
}

TEST(ClipboardPanelModel, ClearsOnlyWhatIsNotPinnedAndTellsWhenPaused)
{
    PanelRig rig;
    ClipboardPanelModel& model = rig.model();
    EXPECT_FALSE(ClipboardPanelModel::canClear(model.items())) << "nothing copied";
    EXPECT_EQ(model.message(model.items()), "Nothing copied yet.");
    rig.record({"kept", "loose"});
    rig.pin("kept");
    EXPECT_TRUE(ClipboardPanelModel::canClear(model.items()));
    EXPECT_EQ(model.message(model.items()), std::nullopt);
    model.setQuery("kept");
    EXPECT_FALSE(ClipboardPanelModel::canClear(model.items())) << "only the visible items count";
    model.setQuery("neither");
    EXPECT_EQ(model.message(model.items()), "Nothing in the history matches “neither”.");

    EXPECT_EQ(model.banner(), std::nullopt);
    rig.history->setPaused(true);
    EXPECT_EQ(model.banner(), "Clipboard history is paused.");
}

TEST(ClipboardHistoryView, FooterFollowsTheSelectionAndTheVisibleItems)
{
    PanelRig rig;
    rig.panel->reset();
    auto* clear = rig.child<UXLinkButton>("clearHistory");
    auto* pin = rig.child<UXLinkButton>("pin");
    EXPECT_FALSE(clear->isEnabled()) << "no visible items";
    EXPECT_TRUE(pin->isHidden()) << "no selection, no item buttons";

    rig.record({"only pinned"});
    rig.pin("only pinned");
    rig.panel->reset();
    EXPECT_FALSE(clear->isEnabled()) << "every visible item pinned";
    EXPECT_FALSE(pin->isHidden());
    EXPECT_EQ(pin->text(), "Unpin");

    rig.record({"loose"});
    EXPECT_TRUE(clear->isEnabled()) << "follows the history as it records";
    rig.view().field()->setText("only");
    Q_EMIT rig.view().field()->textEdited("only");
    EXPECT_FALSE(clear->isEnabled()) << "only the visible items count";
    EXPECT_FALSE(rig.view().banner()->isVisibleTo(rig.panel.get()));
    rig.history->setPaused(true);
    EXPECT_TRUE(rig.view().banner()->isVisibleTo(rig.panel.get()));
}

// Pictures are decoded for their rows once, when the rows come into sight, at the size the row draws them; a
// refresh decodes nothing again. Before, every refresh decoded every picture at full size on the main thread.
TEST(ClipboardHistoryView, PicturesAreDecodedOnceWhenTheirRowsComeIntoSightAtRowSize)
{
    PanelRig rig;
    for (int i = 0; i < 30; ++i) {
        // Another colour each time, so that no copy repeats an earlier one.
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(QColor(i, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        rig.pasteboard.copyFromElsewhere({PasteboardItem {{pasteboard_type::Png, png}}});
        rig.notice();
    }
    ASSERT_EQ(rig.history->store()->items().size(), 30u);
    int decoded = 0;
    ClipboardHistoryView& view = rig.view();
    view.thumbnails().setDecoder([&](const QByteArrayList& encoded, QSize box) {
        ++decoded;
        return QtFuture::makeReadyFuture(ClipboardThumbnails::decodeScaled(encoded, box));
    });
    rig.panel->showPanel();
    EXPECT_EQ(decoded, 0) << "nothing is decoded before a row is in sight";
    view.requestThumbnailsInSight();
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 15) << "only the rows in sight";
    const int inSight = decoded;
    view.refresh();
    view.requestThumbnailsInSight();
    EXPECT_EQ(decoded, inSight) << "made once";

    const ClipboardItem newest = rig.history->store()->items().front();
    const std::optional<QImage> thumbnail = view.thumbnails().thumbnail(newest.id);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(88, 44));
    const QListView* list = view.list();
    EXPECT_EQ(list->model()->index(1, 0).data(PanelRowDelegate::ThumbnailRole).value<QImage>().size(), QSize(88, 44));
}

TEST(ClipboardHistoryPanel, PastesAfterClosingWithTheKeyboardBack)
{
    PanelRig rig;
    rig.record({"earlier", "latest"});
    rig.panel->showPanel();
    ASSERT_TRUE(rig.panel->isVisible());
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Return);
    EXPECT_FALSE(rig.panel->isVisible());
    EXPECT_EQ(rig.focus.activated.size(), 1u) << "the keyboard is back before the paste";
    const qint64 before = rig.pasteboard.changeCount();
    rig.scheduler.advance(ClipboardHistoryPanel::pasteDelay / 2);
    EXPECT_EQ(rig.pasteboard.changeCount(), before);
    rig.scheduler.advance(ClipboardHistoryPanel::pasteDelay / 2);
    EXPECT_EQ(rig.pasteboard.string(), "earlier");

    rig.panel->toggle();
    EXPECT_EQ(rig.view().field()->text(), "");
    EXPECT_EQ(rig.selected(), "latest") << "the paste is no new copy; the first item is selected again";
    rig.key(Qt::Key_Escape);
    EXPECT_FALSE(rig.panel->isVisible());
}

TEST(ClipboardHistorySettings, EnabledStatesFollowTheSwitchAndTheStoredHistory)
{
    PanelRig rig;
    PageServices services;
    Preferences& preferences = services.preferences;
    ClipboardHistorySettings page(services.deps(*rig.history));
    const QWidget* options = child(page, "historyOptions");
    auto* clear = child<UXButton>(page, "clearHistory");
    EXPECT_FALSE(options->isEnabled()) << "off by default";
    EXPECT_FALSE(clear->isEnabled()) << "nothing stored";

    rig.record({"one"});
    EXPECT_TRUE(clear->isEnabled()) << "also while the history is off";
    child<UXToggleRow>(page, "keepHistory")->toggle()->click();
    EXPECT_TRUE(preferences.clipboardHistoryEnabled());
    EXPECT_TRUE(options->isEnabled());

    auto* keep = child<QComboBox>(page, "keepPicker");
    keep->setCurrentIndex(0);
    Q_EMIT keep->activated(0);
    EXPECT_EQ(preferences.clipboardKeep(), ClipboardKeepRule::options().front());

    rig.pin("one");
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(rig.texts(), QStringList {"one"}) << "pinned items stay";
}
