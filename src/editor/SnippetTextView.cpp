#include "SnippetTextView.h"

#include "library/RichTextQt.h"
#include "library/format/PasteboardReader.h"
#include "uikit/Dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <functional>
#include <set>

namespace zv {

using namespace RichTextQt;

QFont editorBaseFont()
{
    static const QFont font = QApplication::font();
    return font;
}

namespace {

// Calls `visit` for each stretch of one character format between `start` and `end`.
void forEachRun(const QTextDocument& document, int start, int end,
                const std::function<void(int, int, const QTextCharFormat&)>& visit)
{
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                visit(from, to, fragment.charFormat());
        }
    }
}

QTextCursor rangeCursor(QTextDocument* document, int start, int end)
{
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

QString markerFor(const std::vector<RichText::Paragraph>& paragraphs, size_t index)
{
    const RichText::Paragraph& p = paragraphs[index];
    if (*p.list == RichText::ListKind::Bullet)
        return QStringLiteral("\t\u2022\t");
    return QLatin1Char('\t') + QString::number(RichText::listNumber(int(index), paragraphs).value_or(1)) +
        QStringLiteral(".\t");
}

int existingMarkerLength(const QString& text)
{
    if (text.size() <= 1 || text[0] != QLatin1Char('\t'))
        return 0;
    for (int i = 1; i <= 16 && i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\t'))
            return i + 1;
    }
    return 0;
}

void dropPicture(RichText& rich, const QString& name)
{
    rich.pictures.erase(name);
    for (RichText::Paragraph& p : rich.paragraphs) {
        std::erase_if(p.runs, [&](const RichText::Run& r) { return r.picture == name; });
    }
}

QByteArray standInPicture(const QString& name)
{
    QImage image(96, 72, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEC, 0xF0));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xA8, 0xA8, 0xAE), 2, Qt::DashLine));
    painter.drawRect(QRectF(1, 1, 94, 70));
    painter.setPen(QColor(0x5B, 0x5B, 0x62));
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 96, 72), Qt::AlignCenter, QStringLiteral("?"));
    painter.end();
    // The name goes into the file, so each missing picture has a stand-in of its own.
    image.setText(QStringLiteral("Picture"), name);
    return pngData(image).value_or(QByteArray());
}

constexpr qint64 droppedFileReadLimit = 64 * 1024 * 1024;

} // namespace

MissingPicture MissingPicture::make(const QString& name, const RichText::Picture& picture, std::optional<qint64> width,
                                    std::optional<qint64> height)
{
    MissingPicture missing {name, picture, width, height, standInPicture(name), {}, {}};
    if (const auto standIn = RichText::pictureName(missing.standIn)) {
        missing.standInName = standIn->name;
        missing.standInFile = standIn->fileName;
    }
    return missing;
}

SnippetTextView::SnippetTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("snippetText"));
    setAccessibleName(tr("Text"));
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setFont(editorBaseFont());
    document()->setDefaultFont(editorBaseFont());
    document()->setDocumentMargin(2);
    setViewportMargins(0, 4, 0, 4);
    // Links are text here: clicking one edits it, it never opens.
    setTextInteractionFlags(Qt::TextEditorInteraction);
    viewport()->setAutoFillBackground(false);
    QTextCharFormat typing;
    typing.setFont(editorBaseFont());
    setCurrentCharFormat(typing);
}

void SnippetTextView::load(const QTextDocument& source)
{
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    insertRendered(cursor, source, true);
    setUndoRedoEnabled(undo);
    QTextCursor start(document());
    setTextCursor(start);
    QTextCharFormat typing;
    typing.setFont(editorBaseFont());
    setCurrentCharFormat(typing);
}

RichTextWithPictures SnippetTextView::richText() const
{
    RichTextWithPictures reading = RichTextQt::initAttributedString(*document());
    for (const MissingPicture& missing : m_missing) {
        if (!reading.rich.pictures.count(missing.standInName))
            continue;
        reading.rich.pictures.erase(missing.standInName);
        reading.rich.pictures[missing.name] = missing.picture;
        reading.pictureData.erase(missing.standInFile);
        for (RichText::Paragraph& p : reading.rich.paragraphs) {
            for (RichText::Run& run : p.runs) {
                if (run.picture == missing.standInName) {
                    run.picture = missing.name;
                    run.width = missing.width;
                    run.height = missing.height;
                }
            }
        }
    }
    return reading;
}

qint64 SnippetTextView::pictureBytes() const
{
    qint64 total = 0;
    for (const auto& [file, bytes] : richText().pictureData)
        total += bytes.size();
    return total;
}

// Typed keys can reach the view late: with accessibility on, Qt hands each one to the accessibility bus first and
// delivers it once the bus has answered, while a menu shortcut acts at once. Under load a Format key then overtook
// the letters typed before it (Ctrl+B after "See you " made the "u " bold too). The Format menu's keys are therefore
// taken here as keys, behind the typing.
bool SnippetTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        FormatTarget::actionFor(static_cast<QKeyEvent*>(event)->keyCombination())) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void SnippetTextView::keyPressEvent(QKeyEvent* event)
{
    if (const FormatTarget::Action action = FormatTarget::actionFor(event->keyCombination())) {
        (this->*action)();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void SnippetTextView::toggleTrait(bool bold)
{
    QTextCursor cursor = textCursor();
    const auto has = [bold](const QFont& font) { return bold ? font.bold() : font.italic(); };
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        const QFont font = typing.font();
        const bool isBold = bold ? !font.bold() : font.bold();
        const bool isItalic = bold ? font.italic() : !font.italic();
        typing.setFont(fontWithTraits(editorBaseFont(), isBold, isItalic));
        setCurrentCharFormat(typing);
        return;
    }
    if (!mayChange())
        return;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct Run
    {
        int from, to;
        QFont font;
    };
    std::vector<Run> runs;
    bool allHave = true;
    forEachRun(*document(), start, end, [&](int from, int to, const QTextCharFormat& format) {
        runs.push_back({from, to, format.font()});
        if (!has(format.font()))
            allHave = false;
    });
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        QTextCharFormat format;
        const bool isBold = bold ? !allHave : run.font.bold();
        const bool isItalic = bold ? run.font.italic() : !allHave;
        format.setFont(fontWithTraits(editorBaseFont(), isBold, isItalic), QTextCharFormat::FontPropertiesAll);
        rangeCursor(document(), run.from, run.to).mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

void SnippetTextView::toggleUnderline()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        typing.setFontUnderline(!typing.fontUnderline());
        setCurrentCharFormat(typing);
        return;
    }
    if (!mayChange())
        return;
    bool allUnderlined = true;
    forEachRun(
        *document(), cursor.selectionStart(), cursor.selectionEnd(),
        [&](int, int, const QTextCharFormat& format) { allUnderlined = allUnderlined && format.fontUnderline(); });
    QTextCharFormat format;
    format.setFontUnderline(!allUnderlined);
    cursor.mergeCharFormat(format);
}

std::optional<QString> SnippetTextView::normalizedLink(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return std::nullopt;
    if (RichText::isAllowedLink(text))
        return text;
    if (text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('/'))) {
        const QString mail = QStringLiteral("mailto:") + text;
        if (RichText::isAllowedLink(mail))
            return mail;
    }
    if (!text.contains(QLatin1Char(':'))) {
        const QString web = QStringLiteral("https://") + text;
        if (RichText::isAllowedLink(web))
            return web;
    }
    return std::nullopt;
}

void SnippetTextView::showLinkSheet()
{
    if (!m_dialogs)
        return;
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    TextRequest request;
    request.message = tr("Link address");
    request.placeholder = QStringLiteral("https://");
    request.confirmTitle = tr("Add Link");
    request.cancelTitle = tr("Cancel");
    if (length > 0) {
        QTextCursor first(document());
        first.setPosition(start + 1);
        request.initialText = first.charFormat().anchorHref();
    }
    QPointer<SnippetTextView> self(this);
    const std::optional<QString> typed = m_dialogs->askText(this, request);
    if (!self || !typed)
        return;
    if (const auto address = normalizedLink(*typed))
        applyLink(*address, start, length);
}

void SnippetTextView::applyLink(const QString& address, int start, int length)
{
    if (!QUrl(address, QUrl::StrictMode).isValid() || !mayChange())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(std::min(start, document()->characterCount() - 1));
    if (length > 0) {
        cursor.setPosition(std::min(start + length, document()->characterCount() - 1), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(address);
        cursor.mergeCharFormat(format);
        return;
    }
    QString shown = address;
    if (shown.startsWith(QLatin1String("mailto:")))
        shown = shown.mid(7);
    QTextCharFormat format = currentCharFormat();
    const QTextCharFormat typing = format;
    format.setAnchor(true);
    format.setAnchorHref(address);
    cursor.insertText(shown, format);
    setTextCursor(cursor);
    setCurrentCharFormat(typing); // text typed next is no link
}

void SnippetTextView::removeLink()
{
    QTextCursor cursor = textCursor();
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    if (start == end) {
        const int last = document()->characterCount() - 1;
        if (start >= last)
            return;
        QTextCursor at(document());
        at.setPosition(start + 1);
        const QString href = at.charFormat().anchorHref();
        if (href.isEmpty())
            return;
        const auto hrefAt = [this](int position) {
            QTextCursor c(document());
            c.setPosition(position + 1);
            return c.charFormat().anchorHref();
        };
        while (start > 0 && hrefAt(start - 1) == href)
            --start;
        end = start + 1;
        while (end < last && hrefAt(end) == href)
            ++end;
    }
    if (!mayChange())
        return;
    QTextCharFormat format;
    format.setAnchor(false);
    format.setAnchorHref(QString());
    rangeCursor(document(), start, end).mergeCharFormat(format);
}

void SnippetTextView::toggleList(RichText::ListKind kind)
{
    if (!mayChange())
        return;
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const int first = document()->findBlock(start).blockNumber();
    int last = document()->findBlock(end > start ? end - 1 : start).blockNumber();
    RichTextWithPictures reading = richText();
    std::vector<RichText::Paragraph>& paragraphs = reading.rich.paragraphs;
    if (first < 0 || size_t(first) >= paragraphs.size())
        return;
    last = std::min(last, int(paragraphs.size()) - 1);
    bool allOfKind = true;
    for (int i = first; i <= last; ++i)
        allOfKind = allOfKind && paragraphs[size_t(i)].list == kind;
    for (int i = first; i <= last; ++i)
        paragraphs[size_t(i)].list = allOfKind ? std::nullopt : std::optional(kind);
    render(reading.rich, reading.pictureData, first);
}

PictureBytes SnippetTextView::resolvePictureData(const RichText& rich, const PictureBytes& bytesByFile) const
{
    PictureBytes byName;
    for (const auto& [name, picture] : rich.pictures) {
        if (picture.file) {
            const auto found = bytesByFile.find(*picture.file);
            if (found != bytesByFile.end()) {
                byName[name] = found->second;
                continue;
            }
        }
        if (picture.data) {
            byName[name] = *picture.data;
            continue;
        }
        for (const MissingPicture& missing : m_missing) {
            if (missing.name == name)
                byName[name] = missing.standIn;
        }
    }
    return byName;
}

void SnippetTextView::insertRendered(QTextCursor& cursor, const QTextDocument& rendered, bool withBlockFormats)
{
    bool first = true;
    for (QTextBlock block = rendered.begin(); block.isValid(); block = block.next()) {
        if (!first)
            cursor.insertBlock(withBlockFormats ? block.blockFormat() : QTextBlockFormat(), block.charFormat());
        else if (withBlockFormats)
            cursor.setBlockFormat(block.blockFormat());
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                const QUrl url(image.name());
                document()->addResource(QTextDocument::ImageResource, url,
                                        rendered.resource(QTextDocument::ImageResource, url));
                for (qsizetype n = fragment.text().count(QChar(QChar::ObjectReplacementCharacter)); n > 0; --n)
                    cursor.insertImage(image);
                continue;
            }
            cursor.insertText(fragment.text(), format);
        }
    }
}

void SnippetTextView::render(const RichText& rich, const PictureBytes& bytesByFile, std::optional<int> caretParagraph)
{
    if (!mayChange())
        return;
    const auto rendered =
        RichTextQt::attributedString(rich.paragraphs, editorBaseFont(), resolvePictureData(rich, bytesByFile));
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    insertRendered(cursor, *rendered, true);
    cursor.endEditBlock();
    if (caretParagraph) {
        const QTextBlock block = document()->findBlockByNumber(*caretParagraph);
        QTextCursor caret(document());
        caret.setPosition(block.isValid() ? block.position() + block.length() - 1 : document()->characterCount() - 1);
        setTextCursor(caret);
    }
    QTextCharFormat typing;
    typing.setFont(editorBaseFont());
    setCurrentCharFormat(typing);
}

void SnippetTextView::repairListMarkers()
{
    if (document()->isEmpty())
        return;
    const RichTextWithPictures reading = richText();
    const auto& paragraphs = reading.rich.paragraphs;
    struct Note
    {
        int start;
        int length;
        QString marker;
    };
    std::vector<Note> notes;
    QTextBlock block = document()->begin();
    for (size_t i = 0; i < paragraphs.size() && block.isValid(); ++i, block = block.next()) {
        if (!paragraphs[i].list)
            continue;
        const QString text = block.text();
        const int m = existingMarkerLength(text);
        const QString expected = markerFor(paragraphs, i);
        if (text.left(m) != expected)
            notes.push_back({block.position(), m, expected});
    }
    if (notes.empty())
        return;
    int caret = textCursor().position();
    QTextCursor edit(document());
    edit.joinPreviousEditBlock();
    for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
        // The marker takes the attributes of the paragraph's first character (the typing ones in an empty one).
        QTextCharFormat format = currentCharFormat();
        if (document()->findBlock(note->start).length() > 1) {
            QTextCursor at(document());
            at.setPosition(note->start + 1);
            format = at.charFormat();
        }
        if (format.isImageFormat()) {
            QTextCharFormat plain;
            plain.setFont(editorBaseFont());
            format = plain;
        }
        format.setAnchor(false);
        format.setAnchorHref(QString());
        QTextCursor replace = rangeCursor(document(), note->start, note->start + note->length);
        replace.insertText(note->marker, format);
        if (caret >= note->start)
            caret += int(note->marker.size()) - note->length;
    }
    edit.endEditBlock();
    QTextCursor moved(document());
    moved.setPosition(std::clamp(caret, 0, document()->characterCount() - 1));
    setTextCursor(moved);
}

void SnippetTextView::confirmPlainText()
{
    const RichTextWithPictures reading = richText();
    if (!RichText::hasFormatting(reading.rich.paragraphs) || !m_dialogs)
        return;
    Confirmation question;
    question.message = tr("Make Plain Text?");
    question.informativeText = tr("The formatting and pictures in this snippet are removed.");
    question.confirmTitle = tr("Plain Text");
    question.cancelTitle = tr("Cancel");
    QPointer<SnippetTextView> self(this);
    if (!m_dialogs->confirm(this, question) || !self)
        return;
    render(RichText::initPlainText(RichText::plainText(reading.rich.paragraphs)), {}, std::nullopt);
}

void SnippetTextView::choosePicture()
{
    if (!m_dialogs)
        return;
    QPointer<SnippetTextView> self(this);
    FileRequest request;
    //: The picture file chooser's window title
    request.title = tr("Insert Picture");
    //: The picture file chooser's filter; %1 = the file-name patterns (*.png *.jpg ...)
    request.nameFilters = {tr("Pictures (%1)").arg(PictureLimits::readableFilePatterns().join(QLatin1Char(' ')))};
    const auto path = m_dialogs->chooseFileToOpen(this, request);
    if (!self || !path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > droppedFileReadLimit) {
        showPictureError(file.size() > droppedFileReadLimit ? PictureProblem::TooLarge : PictureProblem::Unreadable);
        return;
    }
    insertPicture(file.readAll());
}

std::optional<PictureProblem> SnippetTextView::checkPictureSize(qint64 bytes) const
{
    return PictureLimits::checkSize(bytes, pictureBytes());
}

bool SnippetTextView::insertPicture(const QByteArray& bytes)
{
    PictureProblem problem = PictureProblem::Unreadable;
    const std::optional<QByteArray> normalized = PictureLimits::normalizedPictureData(bytes, &problem);
    if (!normalized) {
        showPictureError(problem, PictureLimits::unreadableKindDetail(bytes));
        return false;
    }
    if (const auto tooMuch = checkPictureSize(normalized->size())) {
        showPictureError(*tooMuch);
        return false;
    }
    const QImage image = QImage::fromData(*normalized);
    const QSizeF size = PictureLimits::displaySize(image.width(), image.height());
    auto format = pictureAttachment(*document(), *normalized, roundedSize(size.width()), roundedSize(size.height()));
    if (image.isNull() || !format) {
        showPictureError(PictureProblem::Unreadable);
        return false;
    }
    if (!mayChange())
        return false;
    format->setFont(editorBaseFont());
    QTextCursor cursor = textCursor();
    cursor.insertImage(*format);
    setTextCursor(cursor);
    return true;
}

void SnippetTextView::insertRich(RichTextWithPictures pasted)
{
    qint64 existing = pictureBytes();
    std::optional<PictureProblem> problem;
    const std::map<QString, RichText::Picture> pictures = pasted.rich.pictures;
    for (const auto& [name, picture] : pictures) {
        QByteArray bytes;
        if (picture.file) {
            const auto found = pasted.pictureData.find(*picture.file);
            if (found != pasted.pictureData.end())
                bytes = found->second;
        }
        std::optional<PictureProblem> refused = PictureLimits::checkDimensions(bytes);
        if (refused == PictureProblem::Unreadable)
            refused.reset(); // bytes that show no picture are left out by the rendering itself
        if (!refused)
            refused = PictureLimits::checkSize(bytes.size(), existing);
        if (refused) {
            dropPicture(pasted.rich, name);
            problem = refused;
            continue;
        }
        existing += bytes.size();
    }
    if (!mayChange())
        return;
    const auto rendered = RichTextQt::attributedString(pasted.rich.paragraphs, editorBaseFont(),
                                                       resolvePictureData(pasted.rich, pasted.pictureData));
    const bool onePlainParagraph = pasted.rich.paragraphs.size() == 1 && !pasted.rich.paragraphs.front().list;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertRendered(cursor, *rendered, !onePlainParagraph);
    cursor.endEditBlock();
    setTextCursor(cursor);
    if (problem)
        showPictureError(*problem);
}

void SnippetTextView::showPictureError(PictureProblem problem, const QString& why)
{
    Q_EMIT pictureRefused(problem);
    if (m_dialogs)
        m_dialogs->inform(this, PictureLimits::errorMessage(),
                          why.isEmpty() ? PictureLimits::errorDetail(problem) : why);
}

std::optional<RichTextWithPictures> SnippetTextView::readRichText(const QMimeData* mime)
{
    if (!mime)
        return std::nullopt;
    return PasteboardReader::richText([mime](RichTextForm form) {
        QList<QByteArray> copies;
        if (form == RichTextForm::Html) {
            if (mime->hasHtml())
                copies << mime->data(QStringLiteral("text/html"));
            return copies;
        }
        for (const char* type : {"text/rtf", "application/rtf", "text/richtext"}) {
            const QString name = QString::fromLatin1(type);
            if (mime->hasFormat(name))
                copies << mime->data(name);
        }
        return copies;
    });
}

bool SnippetTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() || source->hasHtml() || source->hasImage() || source->hasUrls() ||
        source->hasFormat(QStringLiteral("text/rtf")) || source->hasFormat(QStringLiteral("image/png"));
}

bool SnippetTextView::insertDroppedFiles(const QMimeData* source)
{
    bool any = false;
    for (const QUrl& url : source->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile() || QImageReader::imageFormat(path).isEmpty())
            continue;
        any = true;
        QFile file(path);
        if (file.size() > droppedFileReadLimit) {
            showPictureError(PictureProblem::TooLarge);
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            showPictureError(PictureProblem::Unreadable);
            continue;
        }
        insertPicture(file.readAll());
    }
    return any;
}

// Paste and drop both arrive here, so the picture limits hold on either way in.
void SnippetTextView::insertFromMimeData(const QMimeData* source)
{
    if (auto rich = readRichText(source)) {
        insertRich(std::move(*rich));
        return;
    }
    // Picture files dropped from a file manager also come with their addresses as text.
    if (source->hasUrls() && insertDroppedFiles(source))
        return;
    if (!source->hasText()) {
        if (source->hasFormat(QStringLiteral("image/png")))
            insertPicture(source->data(QStringLiteral("image/png")));
        else if (source->hasFormat(QStringLiteral("image/tiff")))
            insertPicture(source->data(QStringLiteral("image/tiff")));
        else if (source->hasImage()) {
            if (auto png = pngData(qvariant_cast<QImage>(source->imageData())))
                insertPicture(*png);
        }
        return;
    }
    // Plain text only: the standard insertion, never the pictures or markup that came along.
    QMimeData plain;
    plain.setText(source->text());
    QTextEdit::insertFromMimeData(&plain);
}

} // namespace zv
