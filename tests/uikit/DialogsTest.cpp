// The dialogs as the program shows them, answered through the modal widget they open.
#include "uikit/QtDialogs.h"
#include "uikit/UXAlert.h"

#include "KitFixture.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace zv::test {

namespace {

// Runs `answer` on the dialog that `open` shows, once it is up.
template <typename Dialog> void answerNextDialog(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

struct ShownChooser
{
    QString title;
    QString folder;
};

// Cancels the next chooser and tells what it showed.
ShownChooser* seeNextChooser()
{
    static ShownChooser seen;
    seen = {};
    answerNextDialog<QFileDialog>([](QFileDialog& d) {
        seen = {d.windowTitle(), QDir(d.directory()).absolutePath()};
        d.reject();
    });
    return &seen;
}

} // namespace

class DialogsTest : public KitTest
{
};

TEST_F(DialogsTest, ConfirmationsAreAlertsWithTheProgramsLookAndARedDelete)
{
    QtDialogs dialogs;
    Confirmation question {QStringLiteral("Delete <b>2</b> snippets?"), QStringLiteral("This can't be undone."),
                           QStringLiteral("Delete"), QStringLiteral("Cancel"), true};
    bool looked = false;
    answerNextDialog<QMessageBox>([&](QMessageBox& box) {
        looked = true;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Lumeno Zivadari"));
        EXPECT_FALSE(box.iconPixmap().isNull());
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        auto* message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->font().bold());
        auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);
        EXPECT_GE(informative->minimumWidth(), UXAlert::informativeWidth);
        QAbstractButton* remove = box.buttons().value(0);
        for (QAbstractButton* b : box.buttons()) {
            if (b->text() == QLatin1String("Delete"))
                remove = b;
        }
        EXPECT_TRUE(remove->property("destructive").toBool());
        EXPECT_EQ(remove->palette().color(QPalette::ButtonText), UXTheme::shared().colors().destructive);
        EXPECT_EQ(box.defaultButton(), remove);
        remove->click();
    });
    EXPECT_TRUE(dialogs.confirm(nullptr, question));
    EXPECT_TRUE(looked);

    // A confirmation that does not delete keeps the buttons' usual look.
    question.destructive = false;
    answerNextDialog<QMessageBox>([](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons())
            EXPECT_FALSE(b->property("destructive").toBool()) << b->text().toStdString();
        box.reject();
    });
    EXPECT_FALSE(dialogs.confirm(nullptr, question));
}

// An alert that only tells has one plain "OK", as the others name theirs; buttons stand in the GTK order, the
// affirmative one on the right, where the platform gives no order of its own.
TEST_F(DialogsTest, AlertButtonsReadOKAndStandAffirmativeOnTheRight)
{
    QtDialogs dialogs;
    bool looked = false;
    answerNextDialog<QMessageBox>([&](QMessageBox& box) {
        looked = true;
        ASSERT_EQ(box.buttons().size(), 1);
        QAbstractButton* ok = box.buttons().front();
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->icon().isNull());
        EXPECT_EQ(box.defaultButton(), ok);
        ok->click();
    });
    dialogs.inform(nullptr, QStringLiteral("1 snippet imported"), QString());
    EXPECT_TRUE(looked);

    const Confirmation question {QStringLiteral("Delete the snippet?"), QString(), QStringLiteral("Delete"),
                                 QStringLiteral("Cancel"), true};
    for (const bool destructive : {true, false}) {
        SCOPED_TRACE(destructive ? "destructive" : "plain");
        Confirmation asked = question;
        asked.destructive = destructive;
        answerNextDialog<QMessageBox>([](QMessageBox& box) {
            QAbstractButton *confirm = nullptr, *cancel = nullptr;
            for (QAbstractButton* b : box.buttons())
                (b->text() == QLatin1String("Cancel") ? cancel : confirm) = b;
            ASSERT_TRUE(confirm && cancel);
            EXPECT_GT(confirm->mapToGlobal(QPoint()).x(), cancel->mapToGlobal(QPoint()).x())
                << "the affirmative button stands left of Cancel";
            box.reject();
        });
        dialogs.confirm(nullptr, asked);
    }
}

namespace {

// The desktop's chooser answering from a script.
struct ScriptedChooser final : FileChooser
{
    bool isAvailable() override { return available; }
    FileChooserAnswer choose(const FileChoice& choice, const QString&) override
    {
        asked.push_back(choice);
        return answer;
    }

    bool available = true;
    FileChooserAnswer answer;
    std::vector<FileChoice> asked;
};

} // namespace

// Where the desktop's chooser answers, the file is chosen there, in the folder of the last choice; a cancel there is
// the user's answer. Where it does not answer (none, or it failed), Qt's own chooser asks instead.
TEST_F(DialogsTest, FilesAreChosenWithTheDesktopsChooserWhereOneAnswers)
{
    ScriptedChooser desktop;
    QtDialogs dialogs(&desktop);
    const FileRequest exportRequest {QStringLiteral("Export Zivadari"),
                                     QStringLiteral("Choose where to save."),
                                     {QStringLiteral("JSON (*.json)")},
                                     QStringLiteral("zivadari.json")};
    struct Case
    {
        const char* name;
        bool available;
        FileChooserAnswer answer;
        std::optional<QString> chosen;
        bool qtChooserShown;
    };
    using Outcome = FileChooserAnswer::Outcome;
    const Case cases[] = {
        {"chosen",
         true,
         {Outcome::Chosen, QStringLiteral("/srv/backup/zivadari.json")},
         QStringLiteral("/srv/backup/zivadari.json"),
         false},
        {"cancelled", true, {Outcome::Cancelled, {}}, std::nullopt, false},
        {"the portal failed", true, {Outcome::Failed, {}}, std::nullopt, true},
        {"no portal", false, {}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.available = c.available;
        desktop.answer = c.answer;
        desktop.asked.clear();
        bool qtShown = false;
        // Qt's chooser, should it open, is cancelled.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                qtShown = true;
                dialog->reject();
            }
        });
        EXPECT_EQ(dialogs.chooseFileToSave(nullptr, exportRequest), c.chosen);
        QCoreApplication::processEvents();
        EXPECT_EQ(qtShown, c.qtChooserShown);
        if (!c.available)
            continue;
        ASSERT_EQ(desktop.asked.size(), 1u);
        const FileChoice& asked = desktop.asked.front();
        EXPECT_EQ(asked.kind, FileChoice::Kind::Save);
        EXPECT_EQ(asked.title, QStringLiteral("Export Zivadari"));
        EXPECT_EQ(asked.nameFilters, QStringList {QStringLiteral("JSON (*.json)")});
        EXPECT_EQ(asked.currentName, QStringLiteral("zivadari.json"));
    }

    // The next chooser opens in the folder of the file chosen there.
    desktop.available = true;
    desktop.answer = {Outcome::Cancelled, {}};
    desktop.asked.clear();
    dialogs.chooseFileToOpen(nullptr, {QStringLiteral("Import Zivadari"), {}, {}, {}});
    ASSERT_EQ(desktop.asked.size(), 1u);
    EXPECT_EQ(desktop.asked.front().kind, FileChoice::Kind::Open);
    EXPECT_EQ(desktop.asked.front().currentFolder, QStringLiteral("/srv/backup"));
}

TEST_F(DialogsTest, ChoosersHaveShortTitlesAndStartAtHomeThenWhereTheLastChoiceWas)
{
    TempDir dir;
    QFile file(dir.file(QStringLiteral("zivadari.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QtDialogs dialogs;
    const FileRequest request {QStringLiteral("Import Zivadari"),
                               QStringLiteral("Choose a snippets file."),
                               {QStringLiteral("JSON (*.json)")},
                               {}};

    const ShownChooser* first = seeNextChooser();
    EXPECT_EQ(dialogs.chooseFileToOpen(nullptr, request), std::nullopt);
    EXPECT_EQ(first->title, QStringLiteral("Import Zivadari"));
    EXPECT_EQ(first->folder, QDir::home().absolutePath());

    answerNextDialog<QFileDialog>([&](QFileDialog& d) {
        auto* message = d.findChild<QLabel*>(QStringLiteral("chooserMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), request.message);
        d.selectFile(file.fileName());
        QMetaObject::invokeMethod(&d, "accept");
    });
    EXPECT_EQ(dialogs.chooseFileToOpen(nullptr, request), file.fileName());

    // The next chooser, of any kind, opens where the last choice was made.
    const ShownChooser* save = seeNextChooser();
    EXPECT_EQ(dialogs.chooseFileToSave(nullptr, {QStringLiteral("Export Zivadari"), {}, {}, {}}), std::nullopt);
    EXPECT_EQ(save->title, QStringLiteral("Export Zivadari"));
    EXPECT_EQ(save->folder, QDir(dir.path()).absolutePath());

    // A folder the request names comes first.
    const ShownChooser* folder = seeNextChooser();
    FolderRequest where;
    where.title = QStringLiteral("Choose a Folder for Settings");
    where.startDirectory = QDir::tempPath();
    EXPECT_EQ(dialogs.chooseFolder(nullptr, where), std::nullopt);
    EXPECT_EQ(folder->title, QStringLiteral("Choose a Folder for Settings"));
    EXPECT_EQ(folder->folder, QDir(QDir::tempPath()).absolutePath());
}

} // namespace zv::test
