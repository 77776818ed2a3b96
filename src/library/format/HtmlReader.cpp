#include "library/format/HtmlReader.h"

#include "core/Base64.h"
#include "library/RichTextQt.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cmath>
#include <set>

namespace zv {

namespace {

constexpr double maxPictureWidth = 600;
// Deeper markup than any real page is read no further, so a hostile document cannot exhaust the stack.
constexpr int maxDepth = 512;

const QSet<QString>& skippedElements()
{
    static const QSet<QString> names {"head",     "script", "style",  "title",  "template", "iframe",  "frame",
                                      "frameset", "object", "embed",  "applet", "svg",      "math",    "noscript",
                                      "meta",     "link",   "base",   "audio",  "video",    "source",  "track",
                                      "canvas",   "map",    "select", "input",  "textarea", "picture", "xml"};
    return names;
}

const QSet<QString>& blockElements()
{
    static const QSet<QString> names {
        "p",      "div",        "h1",      "h2",       "h3",     "h4",      "h5",      "h6",     "blockquote",
        "pre",    "address",    "section", "article",  "header", "footer",  "nav",     "aside",  "main",
        "figure", "figcaption", "table",   "tbody",    "thead",  "tfoot",   "tr",      "dl",     "dt",
        "dd",     "center",     "form",    "fieldset", "hr",     "details", "summary", "caption"};
    return names;
}

// Code points of 0x80...0x9F in Windows-1252; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<QString> decodeWindows1252(const QByteArray& data)
{
    QString text;
    text.reserve(data.size());
    for (char byte : data) {
        const auto b = uchar(byte);
        if (b >= 0x80 && b < 0xA0) {
            if (!cp1252High[b - 0x80])
                return std::nullopt;
            text += QChar(cp1252High[b - 0x80]);
        } else {
            text += QChar(b);
        }
    }
    return text;
}

std::optional<QString> decodeStrict(QStringConverter::Encoding encoding, const QByteArray& data)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

std::optional<QString> attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    QString text = fromXml(value);
    xmlFree(value);
    return text;
}

bool isCollapsibleSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar(0x00A0);
}

std::optional<qint64> pointSize(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value);
    if (r < -9007199254740992.0 || r > 9007199254740992.0)
        return std::nullopt;
    return qint64(r);
}

struct Style
{
    html::InlineStyle flags;
    std::optional<QString> link;
    bool preformatted = false;
};

struct Pending
{
    std::optional<RichText::ListKind> list;
    qint64 level = 0;
    std::vector<RichText::Run> runs;
};

class Reader
{
public:
    void appendElement(xmlNodePtr element, Style style, int depth);
    void finishParagraph();
    RichText take() { return RichText {std::move(m_paragraphs), std::move(m_pictures)}; }
    PictureBytes& pictureData() { return m_pictureData; }

private:
    void appendChildren(xmlNodePtr element, const Style& style, int depth);
    void appendText(QString text, const Style& style);
    void appendImage(xmlNodePtr element);
    void appendRun(RichText::Run run);
    Pending& pending();
    void applyElementStyle(const QString& name, xmlNodePtr element, Style& style);

    std::vector<RichText::Paragraph> m_paragraphs;
    std::map<QString, RichText::Picture> m_pictures;
    PictureBytes m_pictureData;
    std::optional<Pending> m_pending;
    std::vector<bool> m_lists; // true for "ol"
    std::optional<RichText::ListKind> m_listKind;
    qint64 m_level = 0;
};

Pending& Reader::pending()
{
    if (!m_pending)
        m_pending = Pending {m_listKind, m_listKind ? m_level : 0, {}};
    return *m_pending;
}

void Reader::appendRun(RichText::Run run)
{
    pending().runs.push_back(std::move(run));
}

void Reader::finishParagraph()
{
    if (!m_pending)
        return;
    Pending p = std::move(*m_pending);
    m_pending.reset();
    while (!p.runs.empty() && !p.runs.back().isPicture()) {
        QString& text = p.runs.back().text;
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (!text.isEmpty())
            break;
        p.runs.pop_back();
    }
    m_paragraphs.push_back(RichText::Paragraph {p.list, p.level, std::move(p.runs)});
}

void Reader::applyElementStyle(const QString& name, xmlNodePtr element, Style& style)
{
    if (name == u"b" || name == u"strong") {
        style.flags.bold = true;
    } else if (name == u"i" || name == u"em" || name == u"cite" || name == u"dfn" || name == u"var") {
        style.flags.italic = true;
    } else if (name == u"u" || name == u"ins") {
        style.flags.underline = true;
    } else if (name == u"a") {
        if (const auto href = attribute(element, "href")) {
            const QString link = href->trimmed();
            if (RichText::isAllowedLink(link))
                style.link = link;
        }
    } else if (name == u"pre" || name == u"listing" || name == u"xmp") {
        style.preformatted = true;
    }
    if (const auto css = attribute(element, "style"))
        html::applyInlineStyle(*css, style.flags);
}

void Reader::appendElement(xmlNodePtr element, Style style, int depth)
{
    if (depth > maxDepth)
        return;
    const QString name = fromXml(element->name).toLower();
    if (skippedElements().contains(name))
        return;
    applyElementStyle(name, element, style);

    if (name == u"br") {
        RichText::Run lineBreak;
        lineBreak.text = QStringLiteral("\n");
        appendRun(std::move(lineBreak));
    } else if (name == u"img") {
        appendImage(element);
    } else if (name == u"ul" || name == u"ol") {
        finishParagraph();
        m_lists.push_back(name == u"ol");
        const auto kind = m_listKind;
        const auto level = m_level;
        appendChildren(element, style, depth);
        m_listKind = kind;
        m_level = level;
        m_lists.pop_back();
        finishParagraph();
    } else if (name == u"li") {
        finishParagraph();
        const auto kind = m_listKind;
        const auto level = m_level;
        m_listKind = !m_lists.empty() && m_lists.back() ? RichText::ListKind::Number : RichText::ListKind::Bullet;
        m_level = m_lists.empty() ? 0 : qint64(m_lists.size()) - 1;
        pending();
        appendChildren(element, style, depth);
        finishParagraph();
        m_listKind = kind;
        m_level = level;
    } else if (name == u"td" || name == u"th") {
        appendChildren(element, style, depth);
        appendText(QStringLiteral(" "), style);
    } else if (blockElements().contains(name)) {
        finishParagraph();
        appendChildren(element, style, depth);
        finishParagraph();
    } else {
        appendChildren(element, style, depth);
    }
}

void Reader::appendChildren(xmlNodePtr element, const Style& style, int depth)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            appendElement(child, style, depth + 1);
        else if (child->type == XML_TEXT_NODE)
            appendText(fromXml(child->content), style);
    }
}

void Reader::appendText(QString text, const Style& style)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (style.preformatted) {
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } else {
        QString collapsed;
        collapsed.reserve(text.size());
        for (QChar c : text) {
            if (!isCollapsibleSpace(c))
                collapsed += c;
            else if (collapsed.isEmpty() || collapsed.back() != u' ')
                collapsed += u' ';
        }
        text = collapsed;
        if (text.startsWith(QLatin1Char(' '))) {
            const RichText::Run* lastText = nullptr;
            if (m_pending) {
                for (auto it = m_pending->runs.rbegin(); it != m_pending->runs.rend() && !lastText; ++it) {
                    if (!it->isPicture())
                        lastText = &*it;
                }
            }
            if (!lastText || lastText->text.endsWith(QLatin1Char(' ')) || lastText->text.endsWith(QLatin1Char('\n')))
                text.remove(0, 1);
        }
    }
    if (text.isEmpty())
        return;
    RichText::Run run;
    run.text = text;
    run.bold = style.flags.bold;
    run.italic = style.flags.italic;
    run.underline = style.flags.underline;
    run.link = style.link;
    appendRun(std::move(run));
}

struct Size
{
    double width;
    double height;
};

Size displaySize(std::optional<double> w, std::optional<double> h, Size natural)
{
    Size size = natural;
    if (w && h && *w > 0 && *h > 0)
        size = {*w, *h};
    else if (w && *w > 0 && natural.width > 0)
        size = {*w, natural.height * *w / natural.width};
    else if (h && *h > 0 && natural.height > 0)
        size = {natural.width * *h / natural.height, *h};
    if (size.width > maxPictureWidth)
        size = {maxPictureWidth, size.height * maxPictureWidth / size.width};
    return size;
}

void Reader::appendImage(xmlNodePtr element)
{
    const auto source = attribute(element, "src");
    if (!source)
        return;
    std::optional<QByteArray> bytes = html::dataURLImageBytes(*source);
    if (!bytes)
        return;
    if (!RichTextQt::withinDecodeLimit(*bytes))
        return;
    if (!RichText::imageType(*bytes)) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QImage image = QImage::fromData(*bytes);
        if (image.isNull() || !image.save(&buffer, "PNG"))
            return;
        bytes = png;
    }
    const auto name = RichText::pictureName(*bytes);
    if (!name)
        return;

    QBuffer buffer(&*bytes);
    const QSize reported = QImageReader(&buffer).size();
    const Size natural =
        reported.isValid() ? Size {double(reported.width()), double(reported.height())} : Size {100, 100};
    const auto attributeSize = [&](const char* which) -> std::optional<double> {
        const auto text = attribute(element, which);
        return text ? html::sizeAttribute(*text) : std::nullopt;
    };
    Size size = displaySize(attributeSize("width"), attributeSize("height"), natural);
    if (!pointSize(size.width) || !pointSize(size.height))
        size = displaySize(std::nullopt, std::nullopt, natural);

    m_pictureData[name->fileName] = *bytes;
    m_pictures[name->name] = RichText::Picture {name->mimeType, name->fileName, std::nullopt};
    RichText::Run run;
    run.picture = name->name;
    run.width = pointSize(size.width);
    run.height = pointSize(size.height);
    appendRun(std::move(run));
}

bool hasRuns(const RichText::Paragraph& p)
{
    return !p.runs.empty();
}

} // namespace

namespace html {

std::optional<QString> decodeHTMLData(const QByteArray& data)
{
    std::optional<QString> text;
    if ((data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) && data.size() % 2)
        return std::nullopt;
    if (data.startsWith("\xFF\xFE"))
        text = decodeStrict(QStringConverter::Utf16LE, data.mid(2));
    else if (data.startsWith("\xFE\xFF"))
        text = decodeStrict(QStringConverter::Utf16BE, data.mid(2));
    else if (!(text = decodeStrict(QStringConverter::Utf8, data)))
        text = decodeWindows1252(data);
    if (!text)
        return std::nullopt;
    qsizetype marks = 0;
    while (marks < text->size() && text->at(marks) == QChar(0xFEFF))
        ++marks;
    text->remove(0, marks);
    return text;
}

QByteArray escapeNonASCII(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c <= 0x7F)
            out += char(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return out;
}

std::optional<QByteArray> dataURLImageBytes(const QString& source)
{
    const QString trimmed = source.trimmed();
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(QLatin1String("data:image/")) || lower.startsWith(QLatin1String("data:image/svg")))
        return std::nullopt;
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma < 0 || !lower.left(comma).endsWith(QLatin1String(";base64")))
        return std::nullopt;
    QString payload = trimmed.mid(comma + 1);
    payload.removeIf([](QChar c) { return c.isSpace(); });
    return base64::decodeStrict(payload);
}

std::optional<double> sizeAttribute(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)\\s*(px)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = number.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const double d = match.captured(1).toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

void applyInlineStyle(const QString& styleAttribute, InlineStyle& style)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    for (const QString& piece : styleAttribute.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        qsizetype colon = 0;
        while (colon < piece.size() && piece[colon] == u':')
            ++colon;
        colon = piece.indexOf(QLatin1Char(':'), colon);
        if (colon < 0 || colon + 1 >= piece.size())
            continue;
        // Blanks, tabs, no-break spaces and line breaks: office suites wrap long style attributes across lines.
        const QString name = piece.left(colon).trimmed().toLower();
        QString value = piece.mid(colon + 1).trimmed().toLower();
        value = value.remove(QLatin1String("!important")).trimmed();
        if (name == u"font-weight") {
            if (wholeNumber.match(value).hasMatch()) {
                bool ok = false;
                const qlonglong weight = value.toLongLong(&ok);
                style.bold = ok ? weight >= 600 : !value.startsWith(QLatin1Char('-'));
            } else if (value == u"bold" || value == u"bolder") {
                style.bold = true;
            } else if (value == u"normal" || value == u"lighter") {
                style.bold = false;
            }
        } else if (name == u"font-style") {
            if (value.startsWith(QLatin1String("italic")) || value.startsWith(QLatin1String("oblique")))
                style.italic = true;
            else if (value == u"normal")
                style.italic = false;
        } else if (name == u"text-decoration" || name == u"text-decoration-line") {
            if (value.contains(QLatin1String("underline")))
                style.underline = true;
            else if (value == u"none")
                style.underline = false;
        }
    }
}

} // namespace html

std::optional<RichTextWithPictures> richTextFromHTML(const QByteArray& data)
{
    const auto text = html::decodeHTMLData(data);
    if (!text)
        return std::nullopt;
    const QByteArray ascii = html::escapeNonASCII(*text);
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    htmlDocPtr document = htmlReadMemory(ascii.constData(), int(ascii.size()), nullptr, "UTF-8", options);
    if (!document)
        return std::nullopt;

    Reader reader;
    if (xmlNodePtr root = xmlDocGetRootElement(document)) {
        xmlNodePtr start = root;
        for (xmlNodePtr child = root->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && fromXml(child->name).toLower() == u"body") {
                start = child;
                break;
            }
        }
        reader.appendElement(start, {}, 0);
    }
    xmlFreeDoc(document);
    reader.finishParagraph();

    RichText rich = reader.take();
    auto& paragraphs = rich.paragraphs;
    const auto first = std::find_if(paragraphs.begin(), paragraphs.end(), hasRuns);
    paragraphs.erase(paragraphs.begin(), first);
    const auto last = std::find_if(paragraphs.rbegin(), paragraphs.rend(), hasRuns);
    paragraphs.erase(last.base(), paragraphs.end());
    if (paragraphs.empty())
        return std::nullopt;

    RichTextWithPictures result {rich.normalized(), {}};
    for (const auto& [name, picture] : result.rich.pictures) {
        if (picture.file && reader.pictureData().count(*picture.file))
            result.pictureData[*picture.file] = reader.pictureData()[*picture.file];
    }
    return result;
}

} // namespace zv
