#pragma once

#include "library/PictureLimits.h"
#include "library/RichText.h"
#include "uikit/FormatTarget.h"

#include <QTextEdit>

#include <optional>
#include <vector>

class QTextDocument;

namespace zv {

class Dialogs;

// The one font of every snippet editor: the desktop's general font at its size, made once.
QFont editorBaseFont();

// A picture of the snippet whose bytes cannot be had now (a file a cloud drive has not brought yet). The editor
// shows a stand-in picture and gives the picture back under its own name whenever it reads its text, so that
// an edit does not drop it.
struct MissingPicture
{
    QString name;
    RichText::Picture picture;
    std::optional<qint64> width;
    std::optional<qint64> height;
    QByteArray standIn; // PNG bytes shown in its place, unique to the name
    QString standInName;
    QString standInFile;

    static MissingPicture make(const QString& name, const RichText::Picture& picture, std::optional<qint64> width,
                               std::optional<qint64> height);
};

// The text view of the snippet editor: formatting, links, lists with their markers kept right, the switch back to
// plain text, pictures under the size limits and rich paste and drop. Every action is one undo step and is
// reported through textChanged like typing. It never opens a link. The Format menu reaches it as a FormatTarget.
class SnippetTextView : public QTextEdit, public FormatTarget
{
    Q_OBJECT
public:
    explicit SnippetTextView(QWidget* parent = nullptr);

    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }
    void setMissingPictures(std::vector<MissingPicture> missing) { m_missing = std::move(missing); }

    // Replaces the content with `document` (its formats and pictures), outside the undo history.
    void load(const QTextDocument& document);
    // The text as the snippet's rich form, missing pictures under their own names.
    RichTextWithPictures richText() const;
    // Bytes of the pictures in the text, each counted once; stand-ins do not count.
    qint64 pictureBytes() const;

    // The Format actions.
    void toggleBold() override { toggleTrait(true); }
    void toggleItalic() override { toggleTrait(false); }
    void toggleUnderline() override;
    void showLinkSheet() override;
    void removeLink() override;
    void toggleBulletedList() override { toggleList(RichText::ListKind::Bullet); }
    void toggleNumberedList() override { toggleList(RichText::ListKind::Number); }
    void confirmPlainText() override;
    void choosePicture() override;

    void applyLink(const QString& address, int start, int length);
    void toggleList(RichText::ListKind kind);
    void render(const RichText& rich, const PictureBytes& bytesByFile, std::optional<int> caretParagraph);
    // Puts every list item's marker right ("\t•\t", "\t3.\t"); joins the last edit's undo step.
    void repairListMarkers();

    bool insertPicture(const QByteArray& bytes);
    void insertRich(RichTextWithPictures rich);
    std::optional<PictureProblem> checkPictureSize(qint64 bytes) const;
    // `why` says more than the problem where it is known (a kind of picture no installed reader reads).
    void showPictureError(PictureProblem problem, const QString& why = {});

    // Rich content of a clipboard or drop: RTF first, then HTML; nothing when neither reads.
    static std::optional<RichTextWithPictures> readRichText(const QMimeData* mime);
    static std::optional<QString> normalizedLink(const QString& typed);

    // Paste and drop both come in here.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

Q_SIGNALS:
    // A picture was refused (also shown to the user).
    void pictureRefused(PictureProblem problem);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggleTrait(bool bold);
    bool mayChange() const { return !isReadOnly(); }
    PictureBytes resolvePictureData(const RichText& rich, const PictureBytes& bytesByFile) const;
    void insertRendered(QTextCursor& cursor, const QTextDocument& rendered, bool withBlockFormats);
    bool insertDroppedFiles(const QMimeData* source);

    Dialogs* m_dialogs = nullptr;
    std::vector<MissingPicture> m_missing;
};

} // namespace zv
