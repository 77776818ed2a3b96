#include "EditorFixture.h"

#include "editor/RichEditorController.h"
#include "editor/RichSnippetEditor.h"
#include "editor/SnippetTextView.h"
#include "library/RichTextQt.h"
#include "library/SnippetPictures.h"
#include "library/format/HtmlReader.h"
#include "library/format/RtfReader.h"
#include "support/Fixture.h"
#include "support/RichTextBuilders.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace zv::test {

namespace {

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift : {24, 16, 8, 0})
        out.append(char((length >> shift) & 0xff));
    QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    const quint32 crc = crc32Of(body);
    for (int shift : {24, 16, 8, 0})
        out.append(char((crc >> shift) & 0xff));
    return out;
}

// A real PNG padded with a private chunk to exactly `size` bytes; `fill` makes pictures of one size differ.
QByteArray pngOfSize(qint64 size, char fill = 'p')
{
    const QByteArray png = imageBytes(2, 2);
    const qint64 padding = size - png.size() - 12;
    const qsizetype iend = png.size() - 12;
    return png.left(iend) + chunk("zzZz", QByteArray(qsizetype(padding), fill)) + png.mid(iend);
}

// A tiny file whose header announces 30,000 × 30,000 pixels: decoding it would take gigabytes.
QByteArray pixelBomb()
{
    QByteArray header;
    for (quint32 v : {30000u, 30000u})
        for (int shift : {24, 16, 8, 0})
            header.append(char((v >> shift) & 0xff));
    header.append("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
        chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

class SnippetTextViewTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        view.setDialogs(&dialogs);
    }

    // Replaces the text with these paragraphs, outside the undo history.
    void show(const RichText& rich, const PictureBytes& bytes = {})
    {
        const auto document = RichTextQt::attributedString(rich.paragraphs, editorBaseFont(), bytes);
        view.load(*document);
    }

    void select(int start, int end)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }

    std::vector<Paragraph> paragraphs() const { return view.richText().rich.paragraphs; }

    SnippetTextView view;
};

} // namespace

TEST_F(SnippetTextViewTest, FormattingActionsAndTheirUndo)
{
    struct Case
    {
        const char* name;
        std::vector<Paragraph> start;
        int from, to;
        std::function<void(SnippetTextView&)> action;
        std::vector<Paragraph> expected;
    };
    const std::vector<Case> cases {
        {"bold where one of three runs is bold",
         {para({text("a"), bold("b"), italic("c")})},
         0,
         3,
         [](SnippetTextView& v) { v.toggleBold(); },
         {para({bold("ab"), text("c", true, true)})}},
        {"bold again removes it and keeps italic",
         {para({bold("ab"), text("c", true, true)})},
         0,
         3,
         [](SnippetTextView& v) { v.toggleBold(); },
         {para({text("ab"), italic("c")})}},
        {"italic over a part",
         {para({text("abc")})},
         1,
         2,
         [](SnippetTextView& v) { v.toggleItalic(); },
         {para({text("a"), italic("b"), text("c")})}},
        {"underline a partly underlined text",
         {para({underlined("a"), text("b")})},
         0,
         2,
         [](SnippetTextView& v) { v.toggleUnderline(); },
         {para({underlined("ab")})}},
        {"underline an underlined text removes it",
         {para({underlined("ab")})},
         0,
         2,
         [](SnippetTextView& v) { v.toggleUnderline(); },
         {para({text("ab")})}},
        {"link over a selection",
         {para({text("see docs")})},
         4,
         8,
         [](SnippetTextView& v) { v.applyLink(QStringLiteral("https://example.org"), 4, 4); },
         {para({text("see "), linked("docs", "https://example.org")})}},
        {"a mailto link at the caret shows the address",
         {para({text("x")})},
         1,
         1,
         [](SnippetTextView& v) { v.applyLink(QStringLiteral("mailto:a@b.org"), 1, 0); },
         {para({text("x"), linked("a@b.org", "mailto:a@b.org")})}},
        {"removing a link at a caret inside it removes all of it",
         {para({text("a"), linked("link", "https://e.org"), text("b")})},
         3,
         3,
         [](SnippetTextView& v) { v.removeLink(); },
         {para({text("alinkb")})}},
        {"bulleted list over three paragraphs",
         {para({text("a")}), para({text("b")}), para({text("c")})},
         0,
         5,
         [](SnippetTextView& v) { v.toggleBulletedList(); },
         {item(Bullet, 0, "a"), item(Bullet, 0, "b"), item(Bullet, 0, "c")}},
        {"toggled again removes the list",
         {item(Bullet, 0, "a"), item(Bullet, 0, "b")},
         0,
         8,
         [](SnippetTextView& v) { v.toggleBulletedList(); },
         {para({text("a")}), para({text("b")})}},
        {"numbered over bullets and plain",
         {item(Bullet, 0, "a"), para({text("b")})},
         0,
         6,
         [](SnippetTextView& v) { v.toggleNumberedList(); },
         {item(Number, 0, "a"), item(Number, 0, "b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(RichText {c.start, {}});
        const std::vector<Paragraph> before = paragraphs();
        select(c.from, c.to);
        c.action(view);
        EXPECT_EQ(paragraphs(), c.expected);
        view.document()->undo();
        EXPECT_EQ(paragraphs(), before) << "one undo step restores the text";
    }
}

TEST_F(SnippetTextViewTest, WithoutASelectionTheTraitsApplyToWhatIsTypedNext)
{
    show(RichText::initPlainText(QStringLiteral("ab")));
    select(2, 2);
    view.toggleBold();
    EXPECT_EQ(paragraphs(), (std::vector<Paragraph> {para({text("ab")})}));
    view.insertPlainText(QStringLiteral("c"));
    EXPECT_EQ(paragraphs(), (std::vector<Paragraph> {para({text("ab"), bold("c")})}));
}

// Holds back the keys that reach widgets, as Qt's accessibility bridge does while it asks the accessibility bus
// whether a screen reader takes them, and hands them on when told.
class LateKeys : public QObject
{
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        held.emplace_back(target, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
    void handOn()
    {
        for (auto& [target, event] : std::exchange(held, {}))
            if (target)
                QCoreApplication::sendEvent(target, event.get());
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
};

// The Format menu's key typed after some letters formats what follows them, even while the letters are still on
// their way: the key waits behind them instead of acting as a shortcut at once.
TEST_F(SnippetTextViewTest, FormatKeysActInTheOrderTypedHoweverLateTheTypingArrives)
{
    QWidget window;
    auto* editor = new SnippetTextView;
    (new QVBoxLayout(&window))->addWidget(editor);
    // The menu bar's Bold, as the settings window has it.
    auto* boldAction = new QAction(&window);
    boldAction->setShortcut(FormatTarget::keyFor(&FormatTarget::toggleBold));
    QObject::connect(boldAction, &QAction::triggered, [] {
        if (FormatTarget* target = FormatTarget::focused())
            target->toggleBold();
    });
    window.addAction(boldAction);
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();

    LateKeys late;
    qApp->installEventFilter(&late);
    QTest::keyClicks(editor, QStringLiteral("ab"));
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("c"));
    late.handOn();
    qApp->removeEventFilter(&late);
    EXPECT_EQ(editor->richText().rich.paragraphs, (std::vector<Paragraph> {para({text("ab"), bold("c")})}));
}

TEST_F(SnippetTextViewTest, LinksAreNormalizedToWebAndMailAddressesOnly)
{
    struct Case
    {
        QString typed;
        std::optional<QString> link;
    };
    const std::vector<Case> cases {
        {"example.org", "https://example.org"},
        {"  https://example.org/a  ", "https://example.org/a"},
        {"someone@example.org", "mailto:someone@example.org"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
        {"exa mple.org", std::nullopt},
        {"", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.org", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(SnippetTextView::normalizedLink(c.typed), c.link);
    }
}

TEST_F(SnippetTextViewTest, TheLinkSheetStartsWithTheLinkAndAddsTheTypedOne)
{
    show(RichText {{para({linked("docs", "https://old.org")})}, {}});
    select(0, 4);
    dialogs.texts.push_back(QStringLiteral("new.org"));
    view.showLinkSheet();
    EXPECT_EQ(dialogs.shown.back().detail, QStringLiteral("https://old.org"));
    EXPECT_EQ(paragraphs(), (std::vector<Paragraph> {para({linked("docs", "https://new.org")})}));
    dialogs.texts.push_back(QStringLiteral("not a link"));
    view.showLinkSheet();
    EXPECT_EQ(paragraphs(), (std::vector<Paragraph> {para({linked("docs", "https://new.org")})}));
}

namespace {

// Removes a whole paragraph, its line break with it.
void removeParagraph(SnippetTextView& v, int number)
{
    QTextCursor cursor(v.document()->findBlockByNumber(number));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Puts the caret `offset` characters into the text of paragraph `number`, after its marker.
void placeCaret(SnippetTextView& v, int number, int offset)
{
    const QTextBlock block = v.document()->findBlockByNumber(number);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(block.text().lastIndexOf(QLatin1Char('\t'))) + 1 + offset);
    v.setTextCursor(cursor);
}

} // namespace

TEST_F(SnippetTextViewTest, ListMarkersAreRepaired)
{
    struct Case
    {
        const char* name;
        std::vector<Paragraph> start;
        std::function<void(SnippetTextView&)> edit;
        QStringList lines;
        int caretAfter; // offset from the end of the text
    };
    std::vector<Paragraph> tenItems;
    for (char letter = 'a'; letter <= 'j'; ++letter)
        tenItems.push_back(item(Number, 0, QString(2, QLatin1Char(letter))));
    const std::vector<Case> cases {
        {"deleting the second of three renumbers the third",
         {item(Number, 0, "a"), item(Number, 0, "b"), item(Number, 0, "c")},
         [](SnippetTextView& v) {
             const QTextBlock second = v.document()->findBlockByNumber(1);
             QTextCursor cursor(second);
             cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
             cursor.removeSelectedText();
             QTextCursor end(v.document());
             end.movePosition(QTextCursor::End);
             v.setTextCursor(end);
         },
         {"\t1.\ta", "\t2.\tc"},
         0},
        {"a tenth item becoming the ninth keeps the caret inside its text",
         tenItems,
         [](SnippetTextView& v) {
             removeParagraph(v, 0);
             placeCaret(v, 8, 1);
         },
         {"\t1.\tbb", "\t2.\tcc", "\t3.\tdd", "\t4.\tee", "\t5.\tff", "\t6.\tgg", "\t7.\thh", "\t8.\tii", "\t9.\tjj"},
         0},
        {"a caret before the renumbered items stays where it is",
         tenItems,
         [](SnippetTextView& v) {
             removeParagraph(v, 1);
             placeCaret(v, 0, 1);
         },
         {"\t1.\taa", "\t2.\tcc", "\t3.\tdd", "\t4.\tee", "\t5.\tff", "\t6.\tgg", "\t7.\thh", "\t8.\tii", "\t9.\tjj"},
         0},
        {"a marker typed over",
         {item(Bullet, 0, "a")},
         [](SnippetTextView& v) {
             QTextCursor cursor(v.document());
             cursor.setPosition(1);
             cursor.setPosition(2, QTextCursor::KeepAnchor);
             cursor.insertText(QStringLiteral("x"));
         },
         {"\t\u2022\ta"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(RichText {c.start, {}});
        c.edit(view);
        // The caret stays put: in its paragraph, before the same characters.
        const auto caretPlace = [&] {
            const QTextCursor caret = view.textCursor();
            const QTextBlock block = caret.block();
            return std::pair(block.blockNumber(), block.position() + block.length() - 1 - caret.position());
        };
        const auto before = caretPlace();
        view.repairListMarkers();
        EXPECT_EQ(view.toPlainText().split(QLatin1Char('\n')), c.lines);
        EXPECT_EQ(caretPlace(), before);
    }
}

TEST_F(SnippetTextViewTest, PlainTextKeepsTheMarkersAsText)
{
    show(RichText {{item(Number, 0, "a"), item(Number, 0, "b")}, {}});
    view.confirmPlainText(); // cancelled
    EXPECT_EQ(paragraphs()[0].list, Number);
    dialogs.confirmations.push_back(true);
    view.confirmPlainText();
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("Make Plain Text?"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("1. a\n2. b"));
    EXPECT_FALSE(RichText::hasFormatting(paragraphs()));
    const size_t asked = dialogs.shown.size();
    view.confirmPlainText();
    EXPECT_EQ(dialogs.shown.size(), asked) << "no formatting: no alert";
}

// Every way a picture comes in obeys the same limits, and a picture is measured before it is decoded.
TEST_F(SnippetTextViewTest, PictureLimitsHoldOnEveryPath)
{
    const QString file = dir.file(QStringLiteral("picture.png"));
    const auto viaFile = [&](const QByteArray& bytes) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
    };
    struct Path
    {
        const char* name;
        std::function<void(const QByteArray&)> insert;
    };
    const std::vector<Path> paths {
        {"chosen file",
         [&](const QByteArray& bytes) {
             viaFile(bytes);
             dialogs.files.push_back(file);
             view.choosePicture();
         }},
        {"pasted PNG",
         [&](const QByteArray& bytes) {
             QMimeData mime;
             mime.setData(QStringLiteral("image/png"), bytes);
             view.insertFromMimeData(&mime);
         }},
        {"dropped file",
         [&](const QByteArray& bytes) {
             viaFile(bytes);
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(file)});
             mime.setText(file);
             view.insertFromMimeData(&mime);
         }},
        {"pasted HTML",
         [&](const QByteArray& bytes) {
             QMimeData mime;
             mime.setHtml(QStringLiteral("<p><img src=\"data:image/png;base64,%1\"></p>")
                              .arg(QString::fromLatin1(bytes.toBase64())));
             mime.setText(QStringLiteral("x"));
             view.insertFromMimeData(&mime);
         }},
    };
    struct Case
    {
        const char* name;
        qint64 existing;
        QByteArray bytes;
        bool inserted;
        QString detail;
    };
    const std::vector<Case> cases {
        {"exactly 5 MiB", 0, pngOfSize(5'242'880), true, ""},
        {"one byte more", 0, pngOfSize(5'242'881), false, "Pictures larger than 5 MB are not added."},
        {"over the total", 18 * 1024 * 1024, pngOfSize(3 * 1024 * 1024), false, ""},
        {"within the total", 15 * 1024 * 1024, pngOfSize(3 * 1024 * 1024), true, ""},
        {"a small file of huge dimensions", 0, pixelBomb(), false, "Pictures larger than 5 MB are not added."},
    };
    for (const Path& path : paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path.name) + ", " + c.name);
            view.clear();
            if (c.existing > 0) {
                QTextCursor cursor(view.document());
                char fill = 'a';
                for (qint64 left = c.existing; left > 0; left -= 4 * 1024 * 1024) {
                    const qint64 size = std::min<qint64>(left, 4 * 1024 * 1024);
                    ASSERT_TRUE(view.insertPicture(pngOfSize(size, fill++)));
                }
                ASSERT_EQ(view.pictureBytes(), c.existing);
            }
            const size_t before = view.richText().rich.pictures.size();
            dialogs.shown.clear();
            path.insert(c.bytes);
            const size_t after = view.richText().rich.pictures.size();
            EXPECT_EQ(after, before + (c.inserted ? 1 : 0));
            // The HTML reader itself leaves out a picture too large to decode, before the editor sees it.
            const bool silentlyLeftOut = path.name == std::string("pasted HTML") && c.bytes == pixelBomb();
            if (!c.inserted && !silentlyLeftOut) {
                ASSERT_FALSE(dialogs.shown.empty()) << "the refusal is shown";
                EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("This picture could not be added."));
                EXPECT_EQ(dialogs.shown.back().informativeText, c.detail);
            }
        }
    }
}

// The chooser offers the kinds of picture the installed image readers read; a HEIC photo where none reads HEIF is
// refused with the reason.
TEST_F(SnippetTextViewTest, PictureChooserOffersWhatTheReadersRead)
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const bool readsHeif = formats.contains("heif") || formats.contains("heic");
    dialogs.files.push_back(std::nullopt);
    view.choosePicture();
    ASSERT_EQ(dialogs.openFilters.size(), 1);
    const QString filter = dialogs.openFilters.front();
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.tif", "*.tiff", "*.bmp"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(filter.contains(QStringLiteral("*.heic")), readsHeif) << filter.toStdString();
    if (readsHeif)
        return;

    const QString photo = dir.file(QStringLiteral("photo.heic"));
    QFile out(photo);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\0\0\0\x18"
                         "ftypheic\0\0\0\0mif1heic",
                         24) +
              QByteArray(64, '\0'));
    out.close();
    dialogs.files.push_back(photo);
    dialogs.shown.clear();
    view.choosePicture();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("This picture could not be added."));
    EXPECT_TRUE(dialogs.shown.back().informativeText.startsWith(QStringLiteral("HEIC pictures cannot be read")))
        << dialogs.shown.back().informativeText.toStdString();
    EXPECT_TRUE(view.richText().rich.pictures.empty());
}

TEST_F(SnippetTextViewTest, WidePicturesAreShownAtMost600Wide)
{
    struct Case
    {
        int w, h;
        qint64 shownW, shownH;
    };
    for (const Case& c : std::vector<Case> {{1200, 900, 600, 450}, {300, 200, 300, 200}, {700, 333, 600, 285}}) {
        SCOPED_TRACE(c.w);
        view.clear();
        ASSERT_TRUE(view.insertPicture(imageBytes(c.w, c.h)));
        const RichText::Run run = paragraphs()[0].runs[0];
        EXPECT_EQ(run.width, c.shownW);
        EXPECT_EQ(run.height, c.shownH);
    }
}

TEST_F(SnippetTextViewTest, OtherPictureFormatsBecomePngAndBrokenOnesAreRefused)
{
    ASSERT_TRUE(view.insertPicture(imageBytes(3, 3, "BMP")));
    EXPECT_EQ(view.richText().rich.pictures.begin()->second.type, QStringLiteral("image/png"));
    QByteArray broken("\xFF\xD8\xFF\xE0 not really a jpeg", 22);
    EXPECT_FALSE(view.insertPicture(broken));
    EXPECT_EQ(dialogs.shown.back().informativeText, QString());
}

TEST_F(SnippetTextViewTest, RichPasteReadsTheFixturesAsTheReadersDo)
{
    struct Case
    {
        QString name;
        QString mimeType;
        QString path;
        std::function<std::optional<RichTextWithPictures>(const QByteArray&)> read;
    };
    const QString html = QStringLiteral("library/data/html/");
    const auto readHtml = [](const QByteArray& b) { return richTextFromHTML(b); };
    const std::vector<Case> cases {
        {"chromium", "text/html", html + "chromium.html", readHtml},
        {"firefox", "text/html", html + "firefox.html", readHtml},
        {"libreoffice", "text/html", html + "libreoffice.html", readHtml},
        {"word", "text/html", html + "word.html", readHtml},
        {"libreoffice rtf", "text/rtf", QStringLiteral("library/data/rtf/libreoffice-writer.rtf"),
         [](const QByteArray& b) { return readRtf(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray bytes = test::fixture(c.path);
        ASSERT_FALSE(bytes.isEmpty());
        const auto expected = c.read(bytes);
        ASSERT_TRUE(expected);
        view.clear();
        QMimeData mime;
        mime.setData(c.mimeType, bytes);
        mime.setText(QStringLiteral("plain"));
        view.insertFromMimeData(&mime);
        EXPECT_EQ(paragraphs(), expected->rich.paragraphs);
    }
}

TEST_F(SnippetTextViewTest, PlainTextWithAPictureIsPastedAsPlainText)
{
    QMimeData mime;
    mime.setText(QStringLiteral("words"));
    mime.setData(QStringLiteral("image/png"), imageBytes(2, 2));
    view.insertFromMimeData(&mime);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("words"));
    EXPECT_TRUE(view.richText().rich.pictures.empty());
}

TEST_F(SnippetTextViewTest, OneLineOfPastedBoldTakesNoParagraphStyle)
{
    show(RichText {{item(Bullet, 0, "a")}, {}});
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
    QMimeData mime;
    mime.setHtml(QStringLiteral("<b>bold</b>"));
    view.insertFromMimeData(&mime);
    EXPECT_EQ(paragraphs(), (std::vector<Paragraph> {{Bullet, 0, {text("a"), bold("bold")}}}));
}

// The editor's bridge: what reaches the form for each change, and a rich snippet through it without loss.
class RichSnippetEditorTest : public EditorFixture
{
protected:
    struct Report
    {
        QString plain;
        std::optional<RichText> rich;
        PictureBytes pictures;
    };

    std::unique_ptr<RichSnippetEditor> open(const Snippet& snippet)
    {
        auto editor = std::make_unique<RichSnippetEditor>(initialAttributedText(snippet, *store), controller, &dialogs);
        editor->setOnChange([this](const QString& plain, const std::optional<RichText>& rich, const PictureBytes& p) {
            reports.push_back({plain, rich, p});
        });
        return editor;
    }

    RichEditorController controller;
    std::vector<Report> reports;
};

TEST_F(RichSnippetEditorTest, APlainSnippetOpensWithoutACallback)
{
    Snippet s;
    s.text = QStringLiteral("hello");
    auto editor = open(s);
    EXPECT_FALSE(controller.isRich());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(controller.textView(), editor->textView());
    editor.reset();
    EXPECT_EQ(controller.textView(), nullptr);
}

TEST_F(RichSnippetEditorTest, ChangesReportPlainTextRichFormAndPictures)
{
    Snippet s;
    s.rich = RichText {{item(Bullet, 0, "a")}, {}};
    s.text = QStringLiteral("\u2022 a");
    auto editor = open(s);
    EXPECT_TRUE(controller.isRich());
    SnippetTextView* view = editor->textView();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    view->insertPlainText(QStringLiteral("b"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().plain, QStringLiteral("\u2022 ab"));

    view->toggleBulletedList();
    EXPECT_EQ(reports.back().plain, QStringLiteral("ab"));
    EXPECT_FALSE(reports.back().rich);
    EXPECT_TRUE(reports.back().pictures.empty());
    EXPECT_FALSE(controller.isRich());

    view->selectAll();
    view->textCursor().removeSelectedText();
    EXPECT_EQ(reports.back().plain, QString());
    EXPECT_FALSE(reports.back().rich);
}

TEST_F(RichSnippetEditorTest, PastedColoursGiveWayToTheTextColour)
{
    Snippet s;
    auto editor = open(s);
    QMimeData mime;
    mime.setHtml(QStringLiteral("<span style=\"color:red\">red</span> and more<br>next"));
    editor->textView()->insertFromMimeData(&mime);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCursor cursor(editor->textView()->document());
    cursor.setPosition(1);
    cursor.mergeCharFormat(red);
    for (QTextBlock b = editor->textView()->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    }
}

TEST_F(RichSnippetEditorTest, ARichSnippetGoesThroughTheEditorWithoutLoss)
{
    const QByteArray png = imageBytes(40, 20);
    const auto name = *RichText::pictureName(png);
    ASSERT_TRUE(store->pictures().storePictures({{name.fileName, png}}));
    RichText rich;
    rich.paragraphs = {
        para({text("Dear "), bold("you"), text(", "), italic("see"), text(" "), underlined("this"), text(" "),
              linked("site", "https://example.org")}),
        item(Bullet, 0, "one"),
        item(Bullet, 1, "nested"),
        item(Number, 0, "first"),
        item(Number, 0, "second"),
        para({picture(name.name, 40, 20)}),
    };
    rich.pictures[name.name] = RichText::Picture {name.mimeType, name.fileName, std::nullopt};
    Snippet s;
    s.rich = rich.normalized();
    s.text = RichText::plainText(rich.paragraphs);
    auto editor = open(s);
    const RichTextWithPictures back = editor->textView()->richText();
    EXPECT_EQ(back.rich, *s.rich);
    EXPECT_EQ(back.pictureData.at(name.fileName), png);
}

// A picture whose file is not there yet stays in the text under its name while the user types.
TEST_F(RichSnippetEditorTest, APictureThatCannotBeReadNowIsKept)
{
    RichText rich;
    rich.paragraphs = {para({text("a"), picture(QStringLiteral("0123456789abcdef"), 30, 20)})};
    const RichText::Picture stored {QStringLiteral("image/png"), QStringLiteral("0123456789abcdef0000.png"),
                                    std::nullopt};
    rich.pictures[QStringLiteral("0123456789abcdef")] = stored;
    Snippet s;
    s.rich = rich;
    s.text = QStringLiteral("a");
    auto editor = open(s);
    SnippetTextView* view = editor->textView();
    view->moveCursor(QTextCursor::Start);
    view->insertPlainText(QStringLiteral("b"));
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports.back().rich);
    EXPECT_EQ(reports.back().rich->paragraphs,
              (std::vector<Paragraph> {para({text("ba"), picture(QStringLiteral("0123456789abcdef"), 30, 20)})}));
    EXPECT_EQ(reports.back().rich->pictures.at(QStringLiteral("0123456789abcdef")), stored);
    EXPECT_TRUE(reports.back().pictures.empty()) << "the stand-in is never written as a picture";

    view->selectAll();
    view->toggleBulletedList(); // a whole re-rendering keeps it too
    EXPECT_EQ(reports.back().rich->pictures.count(QStringLiteral("0123456789abcdef")), 1u);
}

} // namespace zv::test
