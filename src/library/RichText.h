#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

// Picture bytes beside a rich text: by picture name towards the text system, by file name coming back.
using PictureBytes = std::map<QString, QByteArray>;

// The formatted form of a snippet: paragraphs of styled runs, nested lists, links and pictures by name.
struct RichText
{
    enum class ListKind { Bullet, Number };

    struct Run
    {
        QString text; // "" in a picture run; may hold soft line breaks
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::optional<QString> link;
        std::optional<QString> picture; // present: a picture run showing the picture of that name
        std::optional<qint64> width;
        std::optional<qint64> height;

        bool isPicture() const { return picture.has_value(); }
        bool sameStyle(const Run& other) const;
        friend bool operator==(const Run& a, const Run& b);
    };

    struct Paragraph
    {
        std::optional<ListKind> list;
        qint64 level = 0; // used clamped to 0...8
        std::vector<Run> runs;

        int clampedLevel() const;
        friend bool operator==(const Paragraph& a, const Paragraph& b);
    };

    struct Picture
    {
        QString type; // MIME type
        std::optional<QString> file; // "<sha256>.<ext>" in the picture folder
        std::optional<QByteArray> data;
        friend bool operator==(const Picture& a, const Picture& b) = default;
    };

    struct PictureName
    {
        QString name; // first 16 hex digits of the SHA-256
        QString fileName; // all 64 digits, ".", extension
        QString mimeType;
    };

    struct ImageType
    {
        QString mimeType;
        QString extension;
    };

    static constexpr int maxLevel = 8;

    std::vector<Paragraph> paragraphs;
    std::map<QString, Picture> pictures;

    friend bool operator==(const RichText& a, const RichText& b);
    size_t hash() const;

    // Enforces the invariants every converter relies on: levels in range, clean picture runs, no empty text
    // runs, neighbouring runs of one style merged, only allowed links, only referenced pictures.
    RichText normalized() const;

    static bool isAllowedLink(const QString& link);
    // A picture file name that stays inside the pictures folder: no separator, not hidden, not "." or "..".
    static bool isSafeFileName(const QString& name);
    static std::optional<ImageType> imageType(const QByteArray& bytes);
    static std::optional<PictureName> pictureName(const QByteArray& bytes);
    static QString sha256Hex(const QString& text);
    static QString plainText(const std::vector<Paragraph>& paragraphs);
    static bool hasFormatting(const std::vector<Paragraph>& paragraphs);
    static std::optional<int> listNumber(int index, const std::vector<Paragraph>& paragraphs);
    static RichText initPlainText(const QString& text);
};

struct RichTextWithPictures
{
    RichText rich; // normalised; pictures carry their file name, not their bytes
    PictureBytes pictureData; // by file name
};

QString listKindText(RichText::ListKind kind);

} // namespace zv
